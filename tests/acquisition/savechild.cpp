// SPDX-License-Identifier: GPL-3.0-or-later
// A save and nothing else, for the tests that watch one from outside, killed at a chosen step or
// under a failing disk: "savechild FOLDER NAME CONTENT" saves the file CONTENT as FOLDER/data/NAME
// with saveSpectrumFile, prints the console line that reports it and ends with 0 when it was
// written, 1 when not, 2 when CONTENT cannot be read.

#include "acquisition/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 64;
    QFile received(QFile::decodeName(argv[3]));
    if (!received.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray content = received.readAll();
    if (!QDir::setCurrent(QFile::decodeName(argv[1])))
        return 2;
    const QString path = spectrumPathForName(QFile::decodeName(argv[2]));
    const SaveOutcome outcome = saveSpectrumFile(path, content, QDateTime::currentDateTime());
    std::printf("%s\n", saveOutcomeMessage(path, outcome).toUtf8().constData());
    return outcome.result == SaveOutcome::Result::Written ? 0 : 1;
}
