// SPDX-License-Identifier: GPL-3.0-or-later
// The batch conversion run by the window: every stored file converted, a bad file and a full disk
// reported in the console, the spectrum just saved shown on the plot.
#include "conversionfiles.h"
#include "dataset/loader.h"
#include "jcamp/batchconversion.h"
#include "shell/velmont.h"
#ifdef Q_OS_UNIX
#include "smalldisk.h"
#endif
#include "textfile.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QtTest>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(SpectrumId)

class ConversionTest : public QObject
{
    Q_OBJECT

  private slots:
    void init() { work = std::make_unique<WorkDir>(); }
    void cleanup() { work.reset(); }

#ifdef Q_OS_UNIX
    // On a full disk the window says so, for each spectrum, and the old text files stay.
    void windowSaysTheDiskIsFull()
    {
        SmallDisk disk("data", "256k");
        if (!disk.valid())
            QSKIP("mounting a small full disk needs root");
        writeAllJcamp();
        writeTextFile("data/20.TXT", "4400;0.75\n");
        disk.fill();
        VelMont window;
        const QString console = seam(window).ui().textBrowser_2->toPlainText();
        for (const ConversionStep& step : conversionSteps())
            QVERIFY2(console.contains(QStringLiteral("\n") + step.failureMessage + "\n" + retryLine + "\n" +
                                      conversionReasonLine(step.txtPath, QString::fromUtf8("disque plein")) +
                                      "\n"),
                     qPrintable(step.txtPath));
        QCOMPARE(textFile("data/20.TXT"), QByteArray("4400;0.75\n"));
    }
#endif

    // With the real reader: the window converts every stored file and says nothing when all goes well.
    void windowConvertsEveryStoredFile()
    {
        writeAllJcamp();
        VelMont window;
        const QString console = seam(window).ui().textBrowser_2->toPlainText();
        for (const ConversionStep& step : conversionSteps()) {
            const GridValues grid = readTextFile(step.txtPath).grid;
            QCOMPARE(grid.emptyRows, PointCount - 5);
            for (int i = 0; i < 5; ++i)
                QVERIFY(qAbs(grid.values[size_t(i)] - 0.1 * (i + 1)) < 1e-6);
            QVERIFY(textFile(step.txtPath).startsWith("4400;0.1"));
        }
        window.convertAllSpectra();
        QCOMPARE(seam(window).ui().textBrowser_2->toPlainText(), console);
        for (int k = 0; k < SpectrumCount; ++k)
            QCOMPARE(seam(window).shown()[k], 0);
    }

    void windowReportsABadFile()
    {
        writeAllJcamp();
        writeTextFile("data/0.JDX", "Spectre sans titre\n##END=\n");
        writeTextFile("data/0.TXT", "4400;0.75\n");
        VelMont window;
        const QString failure = "\nErreur enregistrement de 0.TXT\n" + retryLine +
                                "\ndata/0.JDX : le fichier ne commence pas par ##TITLE=\n";
        const QString console = seam(window).ui().textBrowser_2->toPlainText();
        QVERIFY2(console.contains(failure), qPrintable(console));
        // The rest is the load's: it says that the five-point files are off the grid, nothing else.
        const QStringList after = console.section(failure, 1).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(after.size(), MeasuredCount);
        for (const QString& line : after)
            QVERIFY2(line.startsWith("Attention : "), qPrintable(line));
        QCOMPARE(textFile("data/0.TXT"), QByteArray("4400;0.75\n"));
        QVERIFY(textFile("data/10.TXT").startsWith("4400;0.1"));
        QVERIFY(textFile("data/D.TXT").startsWith("4400;0.1"));
    }

    void windowShowsTheSpectrumJustSaved()
    {
        writeAllJcamp();
        VelMont window;
        seam(window).lastSavedName() = QStringLiteral("10.JDX");
        window.convertAllSpectra();
        QCOMPARE(window.shownFlag(Ref10), 1);
        QCOMPARE(seam(window).ui().pushButton_7->text(), QStringLiteral("* Solution 10% *"));
        // Saved again while shown: nothing is toggled, so it stays shown.
        window.convertAllSpectra();
        QCOMPARE(window.shownFlag(Ref10), 1);
        seam(window).lastSavedName() = QStringLiteral("A.JDX");
        window.convertAllSpectra();
        QCOMPARE(window.shownFlag(SolA), 0);
        int shownCount = 0;
        for (int flag : seam(window).shown())
            shownCount += flag;
        QCOMPARE(shownCount, 1);
    }

  private:
    std::unique_ptr<WorkDir> work;
};

QTEST_MAIN(ConversionTest)
#include "tst_conversion.moc"
