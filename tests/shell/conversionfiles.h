// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What both batch conversion tests write: small valid spectra under the catalogue's names.

#include "jcamp/batchconversion.h"
#include "textfile.h"

#include <QByteArray>
#include <QString>

inline const QString retryLine =
    QStringLiteral("Merci de refaire l enregistrement du spectre sur l'ordinateur");

// A small infrared spectrum as the instrument sends it: five points from 4400 to 4392 cm-1 with
// absorbances 0.1 to 0.5.
inline QByteArray validJcamp(const QByteArray& title)
{
    return "##TITLE=" + title +
           "\n"
           "##JCAMP-DX=4.24\n"
           "##DATA TYPE=INFRARED SPECTRUM\n"
           "##ORIGIN=KORVAL bench\n"
           "##OWNER=teaching lab\n"
           "##XUNITS=1/CM\n"
           "##YUNITS=ABSORBANCE\n"
           "##XFACTOR=1\n"
           "##YFACTOR=0.001\n"
           "##FIRSTX=4400\n"
           "##LASTX=4392\n"
           "##NPOINTS=5\n"
           "##FIRSTY=100\n"
           "##XYDATA=(X++(Y..Y))\n"
           "4400 100 200 300\n"
           "4394 400 500\n"
           "##END=\n";
}

inline void writeAllJcamp()
{
    for (const ConversionStep& step : conversionSteps())
        writeTextFile(step.jdxPath, validJcamp(step.jdxPath.toUtf8()));
}
