// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/screenshot/pictures.h"

#include "dataset/datafile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <qwt_plot.h>

namespace pictures
{

// Turns widgets into PNG files under a root folder, and gives callers the waits and pointer moves
// that bring a window to the wanted state first. The lists of paths tie it together: a
// PictureWriter holds one as its expected set, grab refuses a path outside it and records each
// file it writes, and complete compares that record with the list once the run is over. Nothing in
// grab waits for the display to catch up, so settle or waitUntil has to run before it.
QStringList acquisitionPictures()
{
    return {
        QStringLiteral("docs/images/demarrage.png"),
        QStringLiteral("docs/images/reception-en-cours.png"),
        QStringLiteral("docs/images/reception-terminee.png"),
        QStringLiteral("docs/images/question-remplacement.png"),
        QStringLiteral("docs/images/donnees-sauvegardees.png"),
        QStringLiteral("docs/images/echec-transmission-incomplete.png"),
        QStringLiteral("docs/images/echec-connexion.png"),
        QStringLiteral("docs/images/etude-preliminaire.png"),
        QStringLiteral("docs/images/serie-3018.png"),
        QStringLiteral("docs/images/lecture-valeurs.png"),
        QStringLiteral("docs/images/difference-A.png"),
        QStringLiteral("examples/bench/screenshot.png"),
        QStringLiteral("docs/images/affichage.png"),
        QStringLiteral("docs/images/tableur.png"),
    };
}

QStringList calibrationPictures()
{
    return {
        QStringLiteral("docs/images/calibration-resultats.png"),
        QStringLiteral("docs/images/calibration-graphique.png"),
    };
}

QStringList allPictures()
{
    return acquisitionPictures() + calibrationPictures();
}

bool inPictureLocale(const char* program)
{
    // The name is language and territory without the encoding, so LC_ALL=fr_FR.UTF-8 gives "fr_FR"
    // and matches.
    const QString name = QLocale::system().name();
    if (name == QLatin1String(Locale))
        return true;
    std::fprintf(stderr,
                 "%s: the locale is %s, and the pictures are taken under %s: run scripts/screenshot, or set "
                 "LC_ALL=%s.UTF-8\n",
                 program, qPrintable(name), Locale, Locale);
    return false;
}

PictureWriter::PictureWriter(const QString& root, const QStringList& expected)
    : root(root), expected(expected)
{
}

bool PictureWriter::grab(const QString& path, QWidget* widget)
{
    if (!expected.contains(path)) {
        std::fprintf(stderr, "screenshot: %s is not in the list of pictures\n", qPrintable(path));
        return false;
    }
    // Null gets here when a caller's search for its window found nothing, as with the plot window
    // in grabPlot.
    if (!widget) {
        std::fprintf(stderr, "screenshot: no window to take %s from\n", qPrintable(path));
        return false;
    }
    // The PNG is built whole in memory, so a failed encoding leaves the file already at the target
    // as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    QImage image = widget->grab().toImage();
    image.setText(QLatin1String(LocaleKey), QLocale::system().name());
    if (!writer.write(image)) {
        std::fprintf(stderr, "screenshot: cannot encode %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    const QString target = QDir(root).filePath(path);
    QString reason;
    if (!QDir().mkpath(QFileInfo(target).path()) || !replaceDataFileIfChanged(target, bytes, &reason)) {
        std::fprintf(stderr, "screenshot: cannot write %s: %s\n", qPrintable(target), qPrintable(reason));
        return false;
    }
    // Reached only after the file step succeeded, so complete reports a failed picture as missing.
    // Being a set, it counts a picture taken twice once.
    written.insert(path);
    return true;
}

bool PictureWriter::complete() const
{
    // No return at the first gap: one run names all the missing pictures.
    bool all = true;
    for (const QString& path : expected) {
        if (!written.contains(path)) {
            std::fprintf(stderr, "screenshot: %s was not taken\n", qPrintable(path));
            all = false;
        }
    }
    return all;
}

void pointAt(QwtPlot* plot, double x, double y)
{
    // transform follows the plot's current scales and canvas size, so zoom and resize come before
    // this call. Its result is in canvas pixels, while the cursor is placed in screen coordinates.
    const QPoint point(qRound(plot->transform(QwtPlot::xBottom, x)),
                       qRound(plot->transform(QwtPlot::yLeft, y)));
    QCursor::setPos(plot->canvas()->mapToGlobal(point));
}

void pointAway()
{
    // The screen is 1280x1024 (scripts/screenshot).
    QCursor::setPos(1270, 1010);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // processing events, and one met by the last batch of events still counts after the deadline.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(10);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The full time is spent even when no event is pending, since timers and repaints may still
    // come due.
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace pictures
