// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/jdxencode/jdxencode.h"

#include <charconv>
#include <cstddef>

namespace
{

void appendNumber(std::string& out, double v)
{
    // Shortest text that reads back to the same double, independent of the locale.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

std::uint64_t magnitude(std::int64_t v)
{
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Appends the decimal digits of m (m > 0), with the first one replaced by the letter that
// encodes it: first1 stands for 1, first1 + 8 for 9.
void appendLettered(std::string& out, std::uint64_t m, char first1)
{
    char digits[32] = {};
    auto res = std::to_chars(digits, digits + sizeof digits, m);
    out.push_back(static_cast<char>(first1 + (digits[0] - '1')));
    out.append(digits + 1, res.ptr);
}

void appendSqz(std::string& out, std::int64_t v)
{
    if (v == 0)
        out.push_back('@');
    else
        appendLettered(out, magnitude(v), v > 0 ? 'A' : 'a');
}

void appendDif(std::string& out, std::int64_t d)
{
    if (d == 0)
        out.push_back('%');
    else
        appendLettered(out, magnitude(d), d > 0 ? 'J' : 'j');
}

// A repeat count r >= 2: the token before it stands r times in all.
void appendDup(std::string& out, std::uint64_t r)
{
    char digits[32] = {};
    auto res = std::to_chars(digits, digits + sizeof digits, r);
    out.push_back(digits[0] == '9' ? 's' : static_cast<char>('S' + (digits[0] - '1')));
    out.append(digits + 1, res.ptr);
}

double abscissa(std::size_t i, std::size_t n, double firstX, double lastX)
{
    if (n < 2)
        return firstX;
    return firstX + static_cast<double>(i) * (lastX - firstX) / static_cast<double>(n - 1);
}

void appendPlainLines(std::string& out, const std::vector<std::int64_t>& y, double firstX, double lastX,
                      JdxForm form, std::size_t perLine)
{
    const std::size_t n = y.size();
    for (std::size_t s = 0; s < n; s += perLine) {
        appendNumber(out, abscissa(s, n, firstX, lastX));
        const std::size_t e = s + perLine < n ? s + perLine : n;
        for (std::size_t i = s; i < e; ++i) {
            if (form == JdxForm::Affn) {
                out.push_back(' ');
                char buf[32];
                auto res = std::to_chars(buf, buf + sizeof buf, y[i]);
                out.append(buf, res.ptr);
            } else {
                appendSqz(out, y[i]);
            }
        }
        out.push_back('\n');
    }
}

// Difference lines: each line starts with the absolute value of its first point and ends
// with the difference to the first point of the next line (the Y-check, repeated there);
// the last line holds only the final point.
void appendDifLines(std::string& out, const std::vector<std::int64_t>& y, double firstX, double lastX,
                    bool dup, std::size_t perLine)
{
    const std::size_t n = y.size();
    if (n == 0)
        return;
    std::size_t s = 0;
    while (s + 1 < n) {
        const std::size_t e = s + perLine < n - 1 ? s + perLine : n - 1;
        appendNumber(out, abscissa(s, n, firstX, lastX));
        appendSqz(out, y[s]);
        std::size_t i = s + 1;
        while (i <= e) {
            const std::int64_t d = y[i] - y[i - 1];
            std::size_t run = 1;
            if (dup)
                while (i + run <= e && y[i + run] - y[i + run - 1] == d)
                    ++run;
            appendDif(out, d);
            if (run > 1)
                appendDup(out, run);
            i += run;
        }
        out.push_back('\n');
        s = e;
    }
    appendNumber(out, abscissa(n - 1, n, firstX, lastX));
    appendSqz(out, y[n - 1]);
    out.push_back('\n');
}

} // namespace

std::string encodeJcamp(const std::vector<std::int64_t>& y, double firstX, double lastX, double yFactor,
                        JdxForm form, const std::string& title, int valuesPerLine)
{
    const std::size_t perLine = valuesPerLine < 1 ? 1 : static_cast<std::size_t>(valuesPerLine);
    std::string out;
    out.reserve(256 + y.size() * (form == JdxForm::Affn ? 8 : 4));
    out += "##TITLE=" + title + "\n";
    out += "##JCAMPDX=4.24\n##DATATYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n##YUNITS=ABSORBANCE\n";
    out += "##FIRSTX=";
    appendNumber(out, firstX);
    out += "\n##LASTX=";
    appendNumber(out, lastX);
    out += "\n##XFACTOR=1\n##YFACTOR=";
    appendNumber(out, yFactor);
    out += "\n##NPOINTS=" + std::to_string(y.size());
    out += "\n##FIRSTY=";
    appendNumber(out, y.empty() ? 0.0 : static_cast<double>(y[0]) * yFactor);
    out += "\n##XYDATA=(X++(Y..Y))\n";
    if (form == JdxForm::Affn || form == JdxForm::Sqz)
        appendPlainLines(out, y, firstX, lastX, form, perLine);
    else
        appendDifLines(out, y, firstX, lastX, form == JdxForm::DifDup, perLine);
    out += "##END=\n";
    return out;
}
