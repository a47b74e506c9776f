// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of docs/guide-tp.md and of the README are the ones scripts/screenshot writes, and
// they are committed: a picture referenced but never made, made but never shown, or drawn by hand
// beside them in docs/images/ fails here, and so does one taken outside the French locale of the lab
// PCs (the tool records the locale in each PNG file). The pictures are checked, never made, by this
// test.
#include "workdir.h"

#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace
{

const QString SourceDir = QStringLiteral(KORVAL_SOURCE_DIR);

QByteArray readSource(const QString& relativePath)
{
    QFile file(QDir(SourceDir).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pictures a Markdown document shows, "![text](path)" or "<img src="path">", as paths under
// the source tree.
QStringList picturesShownBy(const QString& document)
{
    const QString text = QString::fromUtf8(readSource(document));
    const QString folder = QFileInfo(document).path();
    QStringList paths;
    const QRegularExpression shown(
        QStringLiteral(R"(!\[[^\]]*\]\(\s*([^)\s]+)|<img\s[^>]*src\s*=\s*"([^"]+)\")"));
    for (auto match = shown.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QString target = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        paths << QDir::cleanPath(folder == QLatin1String(".") ? target : folder + QLatin1Char('/') + target);
    }
    return paths;
}

QStringList listedPictures()
{
    QProcess tool;
    tool.start(QStringLiteral(SCREENSHOT_PATH), {QStringLiteral("--list")});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class GuidePicturesTest : public QObject
{
    Q_OBJECT

    WorkDir work;
    QStringList listed;

  private slots:
    void initTestCase();
    void guideShowsOnlyListedPictures();
    void everyListedPictureIsShown();
    void listedPicturesAreCommittedPngFiles();
    void imagesFolderHoldsOnlyListedPictures();
    void shownPicturesWereTakenInFrench();
};

void GuidePicturesTest::initTestCase()
{
    QVERIFY(work.isValid());
    listed = listedPictures();
    QVERIFY2(!listed.isEmpty(), "screenshot --list printed nothing");
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
    QVERIFY2(!readSource(QStringLiteral("docs/guide-tp.md")).isEmpty(), "docs/guide-tp.md is missing");
}

void GuidePicturesTest::guideShowsOnlyListedPictures()
{
    const QStringList shown =
        picturesShownBy(QStringLiteral("docs/guide-tp.md")) + picturesShownBy(QStringLiteral("README.md"));
    QVERIFY(!shown.isEmpty());
    for (const QString& path : shown)
        QVERIFY2(listed.contains(path),
                 qPrintable(path + " is shown but scripts/screenshot does not make it"));
}

void GuidePicturesTest::everyListedPictureIsShown()
{
    const QStringList guide = picturesShownBy(QStringLiteral("docs/guide-tp.md"));
    const QStringList readme = picturesShownBy(QStringLiteral("README.md"));
    for (const QString& path : listed) {
        // The guide's pictures live in docs/images/; the README keeps its own.
        const QStringList& shownBy = path.startsWith(QLatin1String("docs/")) ? guide : readme;
        QVERIFY2(shownBy.contains(path), qPrintable(path + " is made by scripts/screenshot but never shown"));
    }
}

void GuidePicturesTest::listedPicturesAreCommittedPngFiles()
{
    for (const QString& path : listed) {
        const QByteArray bytes = readSource(path);
        QVERIFY2(bytes.startsWith("\x89PNG\r\n\x1a\n"), qPrintable(path + " is missing or not a PNG file"));
        QImageReader reader(QDir(SourceDir).filePath(path), "png");
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(path + ": " + reader.errorString()));
        QVERIFY2(image.width() >= 200 && image.height() >= 100, qPrintable(path + " is too small to read"));
    }
}

void GuidePicturesTest::imagesFolderHoldsOnlyListedPictures()
{
    const QDir images(QDir(SourceDir).filePath(QStringLiteral("docs/images")));
    QVERIFY(images.exists());
    for (const QString& name : images.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = QStringLiteral("docs/images/") + name;
        QVERIFY2(listed.contains(path), qPrintable(path + " is not made by scripts/screenshot"));
    }
}

void GuidePicturesTest::shownPicturesWereTakenInFrench()
{
    const QStringList shown =
        picturesShownBy(QStringLiteral("docs/guide-tp.md")) + picturesShownBy(QStringLiteral("README.md"));
    QVERIFY(!shown.isEmpty());
    for (const QString& path : shown) {
        QImageReader reader(QDir(SourceDir).filePath(path), "png");
        const QString locale = reader.text(QStringLiteral("Locale"));
        QVERIFY2(locale == QLatin1String("fr_FR"),
                 qPrintable(QStringLiteral("%1 was taken under the locale \"%2\", not fr_FR: remake it with "
                                           "scripts/screenshot")
                                .arg(path, locale)));
    }
}

QTEST_MAIN(GuidePicturesTest)
#include "tst_guidepictures.moc"
