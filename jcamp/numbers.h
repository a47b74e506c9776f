#pragma once

// Locale-independent number reading shared by the header readers and the XYDATA decoder.

#include <cstdint>
#include <limits>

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

// Adds a decimal digit to a magnitude, sticking at the largest value instead of overflowing.
inline void addDigit(std::uint64_t& m, char c)
{
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const unsigned d = static_cast<unsigned>(c - '0');
    if (m > max / 10 || (m == max / 10 && d > max % 10))
        m = max;
    else
        m = m * 10 + d;
}

// A magnitude with a sign as a 64-bit integer, saturated at the type's limits.
inline std::int64_t signedValue(std::uint64_t m, bool negative)
{
    constexpr std::uint64_t maxPos = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative)
        return m > maxPos ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(m);
    return m > maxPos ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(m);
}

inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

// Reads a floating-point number in stream form at p ([sign] digits [. digits] [e [sign] digits], at
// least one digit in the mantissa) into out; returns its end, or p (out untouched) when there is none.
const char* parseStreamNumber(const char* p, const char* end, double& out);

// Converts a number already delimited by a scanner ([sign] mantissa [exponent]); magnitudes beyond
// the double range give infinity, below it zero.
double toDouble(const char* begin, const char* end);

// A double narrowed to float, infinity where it lies beyond the float range.
float toFloat(double v);

} // namespace jcampnum
