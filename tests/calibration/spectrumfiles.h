// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "textfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Two-column text files as the acquisition program writes them: one line per point from 4400 down
// to 450 cm-1 in steps of 2, "abscissa;ordinate" with six significant digits. The first line's
// ordinate contains the digits "3018", so a reader that looks for those characters anywhere in a
// line takes the wrong value.
inline QByteArray spectrumText(double absorbanceAt3018)
{
    QByteArray text;
    for (int i = 0; i < 1976; ++i) {
        const int wavenumber = 4400 - 2 * i;
        double ordinate = 0.05 + 0.0001 * (i % 7);
        if (i == 0)
            ordinate = 0.301812;
        if (wavenumber == 3018)
            ordinate = absorbanceAt3018;
        text += QByteArray::number(wavenumber) + ';' + QByteArray::number(ordinate, 'g', 6) + '\n';
    }
    return text;
}

// The four input files of the calibration with the given absorbances at 3018 cm-1.
inline void writeCalibrationFiles(const QDir& dir, double a0, double a10, double a20, double au)
{
    writeTextFile(dir.filePath(QStringLiteral("0.TXT")), spectrumText(a0));
    writeTextFile(dir.filePath(QStringLiteral("10.TXT")), spectrumText(a10));
    writeTextFile(dir.filePath(QStringLiteral("20.TXT")), spectrumText(a20));
    writeTextFile(dir.filePath(QStringLiteral("inconnu.TXT")), spectrumText(au));
}
