// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QVector>

// The values read off a plot under the pointer, as a line of text.

// A number as the locale writes it: six significant digits at most, as the value table shows them,
// the locale's decimal separator and no group separator ("0,16706" in French, "0.16706" in C).
QString readoutNumber(double value, const QLocale& locale);

struct ReadoutValue {
    QString name; // the curve's name in the value table, "10%" say
    double value;
};

// The abscissa, then each value after its name: "3018 cm-1 : 10% 0,16706 ; ? % 0,21074 ; 20% 0,2857".
// The abscissa alone when there is no value.
QString readoutText(const QString& abscissa, const QVector<ReadoutValue>& values, const QLocale& locale);
