// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace jcampnum
{

namespace
{

// The powers of ten that a double holds exactly.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A delimited number that std::from_chars finds beyond the range of double: infinite when its
// first significant digit stands above the units, zero when below.
double beyondRange(const char* p, const char* end)
{
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    long integerDigits = 0; // from the first one that is not 0
    long leadingZeros = 0;  // of the fraction, before its first significant digit
    for (; p != end && isDigit(*p); ++p)
        integerDigits += integerDigits > 0 || *p != '0';
    bool significant = integerDigits > 0;
    if (p != end && *p == '.')
        for (++p; p != end && isDigit(*p); ++p) {
            significant = significant || *p != '0';
            leadingZeros += !significant;
        }
    long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const bool down = ++p != end && *p == '-';
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        for (; p != end && isDigit(*p); ++p)
            exponent = exponent < 100000 ? exponent * 10 + (*p - '0') : exponent;
        exponent = down ? -exponent : exponent;
    }
    const long position = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
    if (!significant || position + exponent < 0)
        return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

// A number already delimited: [sign] mantissa [exponent].
double toDouble(const char* begin, const char* end)
{
    const char* p = begin;
    if (p != end && *p == '+')
        ++p; // from_chars takes no plus sign
    double v = 0;
    const auto result = std::from_chars(p, end, v, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return beyondRange(begin, end);
    return v;
}

} // namespace

const char* parseStreamNumber(const char* p, const char* end, double& out)
{
    const char* q = p;
    if (q != end && (*q == '+' || *q == '-'))
        ++q;
    const char* digits = q;
    while (q != end && isDigit(*q))
        ++q;
    bool any = q != digits;
    if (q != end && *q == '.') {
        const char* fraction = ++q;
        while (q != end && isDigit(*q))
            ++q;
        any = any || q != fraction;
    }
    if (!any)
        return p;
    if (q != end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e != end && (*e == '+' || *e == '-'))
            ++e;
        if (e != end && isDigit(*e)) {
            while (e != end && isDigit(*e))
                ++e;
            q = e;
        }
    }
    out = toDouble(p, q);
    return q;
}

bool parseNumber(std::string_view text, double& out)
{
    const char* end = text.data() + text.size();
    const char* p = skipSpaces(text.data(), end);
    double v = 0;
    const char* e = parseStreamNumber(p, end, v);
    if (e == p || skipSpaces(e, end) != end)
        return false;
    out = v;
    return true;
}

const char* parseNumberRoughly(const char* p, const char* end, double& out)
{
    const char* const begin = p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    // The digits as one integer: exact up to 19 of them.
    std::uint64_t digits = 0;
    const auto readDigits = [&digits, end](const char* q) {
        for (; q != end; ++q) {
            const unsigned digit = static_cast<unsigned char>(*q) - unsigned('0');
            if (digit > 9)
                break;
            digits = digits * 10 + digit;
        }
        return q;
    };
    const char* const integer = p;
    p = readDigits(p);
    std::ptrdiff_t count = p - integer;
    std::ptrdiff_t decimals = 0;
    if (p != end && *p == '.') {
        const char* const fraction = p + 1;
        const char* const fractionEnd = readDigits(fraction);
        decimals = fractionEnd - fraction;
        if (count + decimals > 0)
            p = fractionEnd;
        count += decimals;
    }
    if (count == 0)
        return begin;
    if (count > 19) {
        out = std::numeric_limits<double>::quiet_NaN();
        return p;
    }
    // Two roundings: of the integer, and of its quotient by an exact power of ten.
    const double magnitude = static_cast<double>(digits) / PowersOfTen[decimals];
    out = negative ? -magnitude : magnitude;
    return p;
}

float toFloat(double v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    if (v > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (v < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

namespace
{

// The six digits of n (100000 <= n <= 999999) at d, two at a time, and how many of them are left
// once trailing zeros are dropped. n / 10^4 is the integer part of n * 429497 / 2^32, and each
// further pair the integer part of the fraction left times 100: one multiplication a pair.
int writeSixDigits(char* d, std::uint32_t n)
{
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The digits that remain of a last pair: 0 of 00, 1 of a multiple of ten, 2 of any other.
    static constexpr auto kept = [] {
        std::array<unsigned char, 100> t{};
        for (int k = 1; k < 100; ++k)
            t[k] = k % 10 == 0 ? 1 : 2;
        return t;
    }();
    constexpr std::uint64_t fraction = 0xFFFFFFFF;
    std::uint64_t t = std::uint64_t(n) * 429497;
    const auto high = static_cast<std::uint32_t>(t >> 32);
    t = (t & fraction) * 100;
    const auto middle = static_cast<std::uint32_t>(t >> 32);
    t = (t & fraction) * 100;
    const auto low = static_cast<std::uint32_t>(t >> 32);
    std::memcpy(d, pairs + 2 * high, 2);
    std::memcpy(d + 2, pairs + 2 * middle, 2);
    std::memcpy(d + 4, pairs + 2 * low, 2);
    return low != 0 ? 4 + kept[low] : middle != 0 ? 2 + kept[middle] : kept[high];
}

// |v| rounded to six significant digits, as digits x 10^(exponent - 5) with 100000 <= digits <=
// 999999, in one multiplication by an exact power of ten. False where that cannot tell how printf
// rounds: too close to a rounding midpoint or to a change of exponent, or no exact power.
bool quickSixDigits(double magnitude, int binary, std::uint32_t& digits, int& exponent)
{
    // floor(log10 |v|) or one less, from the binary exponent of the IEEE 754 double (78913 / 2^18
    // is just below log10 2).
    exponent = binary >= 0 ? (binary * 78913) >> 18 : -((-binary * 78913 + 262143) >> 18);
    const auto scale = [magnitude](int e) {
        const int shift = 5 - e;
        if (shift > 22 || shift < -22)
            return -1.0;
        return shift >= 0 ? magnitude * PowersOfTen[shift] : magnitude / PowersOfTen[-shift];
    };
    constexpr double margin = 1e-7; // far above the error of one rounding of a six-digit value
    double scaled = scale(exponent);
    if (scaled >= 999999.5 + margin)
        scaled = scale(++exponent);
    if (scaled < 99999.5 + margin || scaled >= 999999.5 - margin)
        return false;
    const auto whole = static_cast<std::uint32_t>(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < margin)
        return false;
    digits = whole + (fraction > 0.5 ? 1 : 0);
    return true;
}

// The same, exactly, through the standard library's correctly rounded conversion.
void exactSixDigits(double magnitude, std::uint32_t& digits, int& exponent)
{
    char text[32];
    const char* end =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 5).ptr;
    // "d.ddddde+XX"
    digits = static_cast<std::uint32_t>(text[0] - '0');
    for (int k = 2; k < 7; ++k)
        digits = digits * 10 + static_cast<std::uint32_t>(text[k] - '0');
    exponent = 0;
    for (const char* p = text + 9; p != end; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (text[8] == '-')
        exponent = -exponent;
}

} // namespace

char* formatGeneral6(char* p, double v)
{
    // The sign bit, and the exponent bits of the IEEE 754 double: all set for infinities and NaNs,
    // none (nor any other bit) for zeros.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (bits >> 63)
        *p++ = '-';
    const int biased = static_cast<int>(bits >> 52) & 0x7FF;
    if (biased == 0x7FF || (bits << 1) == 0) {
        const std::string_view word = std::isnan(v) ? "nan" : std::isinf(v) ? "inf" : "0";
        return std::copy(word.begin(), word.end(), p);
    }
    const double magnitude = std::fabs(v);
    std::uint32_t digits;
    int exponent;
    if (!quickSixDigits(magnitude, biased - 1023, digits, exponent))
        exactSixDigits(magnitude, digits, exponent);

    // The six digits, then as many of them as are needed once trailing zeros are gone. Pieces are
    // copied in fixed sizes: the room at p holds what is written past the end returned.
    char d[16] = {};
    const int count = writeSixDigits(d, digits);
    if (exponent < -4 || exponent > 5) {
        // d.ddddde+XX
        p[0] = d[0];
        p[1] = '.';
        std::memcpy(p + 2, d + 1, 8);
        p += count > 1 ? count + 1 : 1;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int e = std::abs(exponent);
        if (e >= 100)
            *p++ = static_cast<char>('0' + e / 100);
        *p++ = static_cast<char>('0' + e / 10 % 10);
        *p++ = static_cast<char>('0' + e % 10);
        return p;
    }
    if (exponent < 0) {
        // 0.000ddd
        std::memcpy(p, "0.0000", 6);
        p += 1 - exponent;
        std::memcpy(p, d, 8);
        return p + count;
    }
    // ddd.ddd, or ddd00 when the digits end before the point (the trailing zeros are in d).
    const int whole = exponent + 1;
    std::memcpy(p, d, 8);
    if (count <= whole)
        return p + whole;
    p[whole] = '.';
    std::memcpy(p + whole + 1, d + whole, 8);
    return p + count + 1;
}

std::string formatGeneral6(double v)
{
    char text[General6MaxLength];
    return std::string(text, formatGeneral6(text, v));
}

} // namespace jcampnum
