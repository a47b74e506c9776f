// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/csvexport.h"

#include "dataset/datafile.h"
#include "jcamp/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

QString csvHeaderLine()
{
    QString line = QStringLiteral("abscisse");
    for (const CatalogueEntry& entry : catalogue())
        line += QStringLiteral(" ; ") + QString::fromUtf8(entry.csv);
    return line;
}

namespace
{

// Whether magnitude (finite, above 0) lies exactly halfway between two numbers of six significant
// digits: seven significant digits, the last a 5. Qt rounds such a tie away from zero, where the
// shared "%g" formatter rounds it to even.
bool isSixDigitTie(double magnitude)
{
    if (magnitude < 1e6) {
        // A tie below 1e6 is D / 10^k, D of seven digits and 5^k dividing D, so k <= 10: the value
        // is a whole number of 1/1024ths, and times 10^10 a whole number in 64 bits.
        const double scaled = magnitude * 1024.0;
        if (scaled != std::floor(scaled))
            return false;
        std::uint64_t digits = static_cast<std::uint64_t>(scaled) * 9765625u;
        while (digits % 10 == 0)
            digits /= 10;
        return digits >= 1000000 && digits < 10000000 && digits % 10 == 5;
    }
    // From 1e6 on a tie is a whole number, D x 10^q; dividing a multiple of 10 by 10 is exact.
    double digits = magnitude;
    if (digits != std::floor(digits))
        return false;
    while (std::fmod(digits, 10.0) == 0.0)
        digits /= 10.0;
    return digits >= 1e6 && digits < 1e7 && std::fmod(digits, 10.0) == 5.0;
}

char* appendText(char* p, std::string_view text)
{
    return std::copy(text.begin(), text.end(), p);
}

} // namespace

char* formatCsvNumber(char* out, double v)
{
    // Qt writes no sign on a zero or a NaN, and rounds a tie up in magnitude: the next double
    // above it rounds that way under any rule.
    if (v == 0.0 || std::isnan(v))
        v = std::fabs(v);
    else if (std::isfinite(v) && isSixDigitTie(std::fabs(v)))
        v = std::copysign(std::nextafter(std::fabs(v), HUGE_VAL), v);
    return jcampnum::formatGeneral6(out, v);
}

QByteArray csvText(const TableColumns& columns, int rows)
{
    QByteArray text = csvHeaderLine().toUtf8();
    text += '\n';
    // Lines are written in place, in room for the longest: a wavenumber, then each number with its
    // separator (formatCsvNumber needs General6MaxLength characters, whatever it writes).
    constexpr std::string_view separator = " ; ";
    constexpr int separatorSize = static_cast<int>(separator.size());
    constexpr int lineRoom =
        12 + separatorSize + SpectrumCount * (jcampnum::General6MaxLength + separatorSize) + 1;
    const int header = text.size();
    text.resize(header + std::max(0, rows) * lineRoom);
    char* p = text.data() + header;
    for (int i = 0; i < rows; ++i) {
        p = std::to_chars(p, p + 12, wavenumberOfPoint(i)).ptr;
        p = appendText(p, separator);
        for (const std::vector<double>& column : columns) {
            const size_t row = static_cast<size_t>(i);
            p = formatCsvNumber(p, row < column.size() ? column[row] : 0.0);
            p = appendText(p, separator);
        }
        *p++ = '\n';
    }
    text.resize(static_cast<int>(p - text.constData()));
    return text;
}

bool writeCsvFile(const QString& path, const QByteArray& text, QString* reason)
{
    // A table that has not changed since the last load leaves its file as it is.
    return replaceDataFileIfChanged(resolveDataPath(path), text, reason);
}

QStringList csvFailureLines(const QString& reason)
{
    return {QString(), QString::fromUtf8("Échec de l'écriture de ") + QString::fromUtf8(CsvPath) +
                           QStringLiteral(" : ") + reason};
}
