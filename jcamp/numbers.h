// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers as the programs' files write them, whatever the process locale: "." is the decimal point
// and the output is printf's "%g" in the "C" locale. Shared by the reader, the loader of the text
// files and the calibration.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace jcampnum
{

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The blanks that stream extraction skips in the classic locale.
inline bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline const char* skipSpaces(const char* p, const char* end)
{
    while (p != end && isSpace(*p))
        ++p;
    return p;
}

// Integers of the data lines are exact and stick at the limits of 64 bits instead of overflowing.
inline void addDigit(std::uint64_t& magnitude, char digit)
{
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const auto d = static_cast<unsigned>(digit - '0');
    magnitude = magnitude > (max - d) / 10 ? max : magnitude * 10 + d;
}

inline std::int64_t signedValue(std::uint64_t magnitude, bool negative)
{
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative)
        return magnitude > limit ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(magnitude);
    return magnitude > limit ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(magnitude);
}

inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > max - b)
        return max;
    if (b < 0 && a < min - b)
        return min;
    return a + b;
}

// Reads a floating-point number in stream form at p ([sign] digits [. digits] [e [sign] digits], at
// least one digit in the mantissa) into out; returns its end, or p (out untouched) when there is none.
// Beyond the range of double, a number is infinite, below it zero.
const char* parseStreamNumber(const char* p, const char* end, double& out);

// The whole text as one such number, blanks around it allowed. False for anything else.
bool parseNumber(std::string_view text, double& out);

// Reads [sign] digits [. digits] at p quickly rather than exactly: into out within a relative 2^-51
// of the exact reading when it has 1 to 19 digits, NaN when it has more. Returns its end, or p (out
// untouched) when there is no digit.
const char* parseNumberRoughly(const char* p, const char* end, double& out);

// A double narrowed to float, infinity where it lies beyond the float range.
float toFloat(double v);

// The room formatGeneral6 needs at out, a little more than the longest text ("-1.23457e-308").
constexpr int General6MaxLength = 24;

// Writes v at out as printf's "%g" does in the "C" locale (six significant digits, trailing zeros
// dropped, exponent form below 1e-4 and from 1e6 on, at least two exponent digits) and returns
// the end.
char* formatGeneral6(char* out, double v);
std::string formatGeneral6(double v);

} // namespace jcampnum
