// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/readout.h"

#include <QStringList>

// Formats the pointer's read-out: readoutText joins the abscissa and the named values, each
// written by readoutNumber.
QString readoutNumber(double value, const QLocale& locale)
{
    QLocale plain = locale;
    // Added to the caller's own options, which stay in force.
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 6);
}

QString readoutText(const QString& abscissa, const QVector<ReadoutValue>& values, const QLocale& locale)
{
    QStringList parts;
    for (const ReadoutValue& v : values)
        parts << v.name + QLatin1Char(' ') + readoutNumber(v.value, locale);
    // Otherwise the line would end in " : ".
    if (parts.isEmpty())
        return abscissa;
    return abscissa + QStringLiteral(" : ") + parts.join(QStringLiteral(" ; "));
}
