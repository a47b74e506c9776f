#include "tools/screenshot/pictures.h"

#include "dataset/datafile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <cstdio>

namespace pictures
{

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
    if (!widget) {
        std::fprintf(stderr, "screenshot: no window to take %s from\n", qPrintable(path));
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(widget->grab().toImage())) {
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
    written.insert(path);
    return true;
}

bool PictureWriter::complete() const
{
    bool all = true;
    for (const QString& path : expected) {
        if (!written.contains(path)) {
            std::fprintf(stderr, "screenshot: %s was not taken\n", qPrintable(path));
            all = false;
        }
    }
    return all;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace pictures
