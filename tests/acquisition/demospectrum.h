// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The spectrum the acquisition tests send and save: what the instrument sends, with ordinates a test
// can check point by point.

#include "dataset/catalogue.h"
#include "tools/jdxencode/jdxencode.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// The integer value behind ordinate i: irregular, so that the text is about as long as an
// instrument's and the differences vary.
inline long demoValue(int base, int i)
{
    return base + (13L * i * i + 7L * i) % 997;
}
// The ordinate that demoJcamp writes for point i.
inline double demoOrdinate(int base, int i)
{
    return demoValue(base, i) / 1000.0;
}

// A JCAMP-DX infrared spectrum of 1976 points from 4400 to 450 cm-1 in the compressed DIFDUP
// form the instrument sends, ordinate i being demoOrdinate(base, i), ending with "##END=" and
// a line end.
inline QByteArray demoJcamp(const QString& title, int base, const char* lineEnd = "\n")
{
    std::vector<std::int64_t> y(PointCount);
    for (int i = 0; i < PointCount; ++i)
        y[i] = demoValue(base, i);
    QByteArray text =
        QByteArray::fromStdString(encodeJcamp(y, 4400, 450, 0.001, JdxForm::DifDup, title.toStdString()));
    text.replace("\n", lineEnd);
    return text;
}
