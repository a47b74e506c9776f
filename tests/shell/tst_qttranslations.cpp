// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own French translations, looked for in folders laid out as a deployment or a Linux
// distribution has them: the qt_fr.qm catalogue first (which loads qtbase_fr.qm beside it), else
// qtbase_fr.qm alone.
#include "shell/qttranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class QtTranslationsTest : public QObject
{
    Q_OBJECT

  private slots:
    void lookup_data()
    {
        QTest::addColumn<QStringList>("first");  // the files of the first folder ("source>name" renames)
        QTest::addColumn<QStringList>("second"); // and of the next
        QTest::addColumn<bool>("found");
        const QString catalogue = QStringLiteral("qt_fr.qm"), base = QStringLiteral("qtbase_fr.qm");
        QTest::newRow("a deployment's catalogue") << QStringList{catalogue, base} << QStringList{} << true;
        // windeployqt merges Qt's catalogues into one qt_fr.qm that holds all their texts.
        QTest::newRow("a merged catalogue alone") << QStringList{base + QStringLiteral(">qt_fr.qm")} << QStringList{}
                                                 << true;
        QTest::newRow("Qt base alone") << QStringList{base} << QStringList{} << true;
        QTest::newRow("a catalogue without its parts, then a folder that has them")
            << QStringList{catalogue} << QStringList{base} << true;
        QTest::newRow("an empty folder, then a deployment")
            << QStringList{} << QStringList{catalogue, base} << true;
        QTest::newRow("a catalogue without its parts alone") << QStringList{catalogue} << QStringList{} << false;
        QTest::newRow("nothing") << QStringList{} << QStringList{} << false;
    }
    void lookup()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, found);
        QTemporaryDir folders[2];
        const QStringList files[2] = {first, second};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(folders[i].isValid());
            for (const QString& file : files[i]) {
                const QString source = file.section(QLatin1Char('>'), 0, 0), name = file.section(QLatin1Char('>'), -1);
                QVERIFY2(QFile::copy(QStringLiteral(QT_FRENCH_SOURCE "/") + source, folders[i].filePath(name)),
                         qPrintable(file));
            }
        }
        QTranslator translator;
        QCOMPARE(loadQtFrenchTranslations(translator, {folders[0].path(), folders[1].path()}), found);
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), found ? QStringLiteral("Annuler") : QString());
    }

    // "translations" beside the program comes first; a Windows program knows no folder of the
    // machine that built it.
    void folders()
    {
        const QStringList folders = qtTranslationFolders();
        QVERIFY(!folders.isEmpty());
        QCOMPARE(folders.first(), QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
#ifdef Q_OS_WIN
        QCOMPARE(folders.size(), 2);
#endif
    }
};

QTEST_GUILESS_MAIN(QtTranslationsTest)
#include "tst_qttranslations.moc"
