#include "jcamp/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

namespace jcampnum
{

namespace
{

constexpr double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The general conversion, for what the quick path below leaves.
double convert(const char* begin, const char* end)
{
    const char* p = begin;
    if (p != end && *p == '+')
        ++p; // from_chars takes no plus sign
    double v = 0;
    auto res = std::from_chars(p, end, v, std::chars_format::general);
    if (res.ec == std::errc())
        return v;
    if (res.ec == std::errc::result_out_of_range) {
        // Rare: let the C library decide between overflow and underflow, in the "C" locale.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        const std::string copy(begin, end);
        if (cLocale != static_cast<locale_t>(nullptr))
            return strtod_l(copy.c_str(), nullptr, cLocale);
        return *begin == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return 0;
}

} // namespace

const char* parseStreamNumber(const char* p, const char* end, double& out)
{
    const char* q = p;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    // Mantissa digits and the number of them after the point, as long as they fit in 19 digits.
    std::uint64_t m = 0;
    int digits = 0, fraction = 0;
    const char* intBegin = q;
    for (; q != end && isDigit(*q); ++q, ++digits)
        m = digits < 19 ? m * 10 + static_cast<unsigned>(*q - '0') : m;
    bool any = q != intBegin;
    if (q != end && *q == '.') {
        const char* fracBegin = ++q;
        for (; q != end && isDigit(*q); ++q, ++digits, ++fraction)
            m = digits < 19 ? m * 10 + static_cast<unsigned>(*q - '0') : m;
        any = any || q != fracBegin;
    }
    if (!any)
        return p;
    bool exponent = false;
    if (q != end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e != end && (*e == '+' || *e == '-'))
            ++e;
        if (e != end && isDigit(*e)) {
            while (e != end && isDigit(*e))
                ++e;
            q = e;
            exponent = true;
        }
    }
    // Both the digits and the power of ten are exact doubles here, so one division rounds right.
    if (!exponent && digits <= 19 && m <= (std::uint64_t(1) << 53) && fraction <= 22) {
        const double v = static_cast<double>(m) / exactPowers[fraction];
        out = negative ? -v : v;
    } else {
        out = convert(p, q);
    }
    return q;
}

double toDouble(const char* begin, const char* end)
{
    double v = 0;
    const char* e = parseStreamNumber(begin, end, v);
    // A token that parseStreamNumber reads only in part (an exponent without its sign) goes whole
    // to the general conversion.
    return e == end ? v : convert(begin, end);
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

// The six digits of mantissa (100000 to 999999), standing for mantissa x 10^(exponent - 5), in the
// shape "%g" gives them: fixed notation for exponents -4 to 5, otherwise d.ddddde+XX; trailing
// zeros dropped.
char* writeSixDigits(char* p, unsigned mantissa, int exponent)
{
    // Two digits at a time: the pairs 00 to 99.
    static constexpr char pairs[201] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Pieces are copied whole, in fixed sizes, and the end is then set back to where they really
    // end: the caller's room holds the bytes written past it.
    char digits[12] = {};
    std::memcpy(digits, pairs + 2 * (mantissa / 10000), 2);
    std::memcpy(digits + 2, pairs + 2 * (mantissa / 100 % 100), 2);
    std::memcpy(digits + 4, pairs + 2 * (mantissa % 100), 2);
    int last = 5; // the last digit written
    while (last > 0 && digits[last] == '0')
        --last;
    if (exponent < -4 || exponent > 5) {
        p[0] = digits[0];
        p[1] = '.';
        std::memcpy(p + 2, digits + 1, 5);
        p += last > 0 ? last + 2 : 1;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        if (e >= 100)
            *p++ = static_cast<char>('0' + e / 100);
        std::memcpy(p, pairs + 2 * (e % 100), 2);
        return p + 2;
    }
    if (exponent < 0) {
        std::memcpy(p, "0.0000", 6);
        p += 1 - exponent;
        std::memcpy(p, digits, 6);
        return p + last + 1;
    }
    std::memcpy(p, digits, 6);
    p += exponent + 1;
    if (last <= exponent)
        return p;
    *p = '.';
    std::memcpy(p + 1, digits + exponent + 1, 5);
    return p + 1 + (last - exponent);
}

// magnitude x 10^shift with a single rounding, or -1 where the power of ten is not an exact double.
double timesPowerOfTen(double magnitude, int shift)
{
    if (shift >= 0)
        return shift <= 22 ? magnitude * exactPowers[shift] : -1.0;
    return shift >= -22 ? magnitude / exactPowers[-shift] : -1.0;
}

} // namespace

char* formatGeneral6(char* out, double v)
{
    const auto exact = [out, v] {
        return std::to_chars(out, out + General6MaxLength, v, std::chars_format::general, 6).ptr;
    };
    if (v == 0.0 || !std::isfinite(v))
        return exact();
    // Scales |v| to six integer digits with one rounding (error below 1e-10 there) and rounds the
    // rest by hand. Where the scaled value lies near a rounding midpoint or near the bounds of six
    // digits, or the power of ten is inexact, the exact conversion decides.
    const double magnitude = std::fabs(v);
    // floor(log10 |v|), or one less, from the binary exponent (78913 / 2^18 is just below log10 2).
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = static_cast<int>(bits >> 52) - 1023;
    int exponent =
        binaryExponent >= 0 ? (binaryExponent * 78913) >> 18 : -((-binaryExponent * 78913 + 262143) >> 18);
    constexpr double margin = 1e-7;
    double scaled = timesPowerOfTen(magnitude, 5 - exponent);
    if (scaled >= 999999.5 + margin) {
        ++exponent;
        scaled = timesPowerOfTen(magnitude, 5 - exponent);
    }
    if (scaled < 99999.5 + margin || scaled >= 999999.5 - margin)
        return exact();
    const unsigned whole = static_cast<unsigned>(scaled); // scaled is positive: this is its floor
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < margin)
        return exact();
    char* p = out;
    if (v < 0)
        *p++ = '-';
    return writeSixDigits(p, whole + (fraction > 0.5 ? 1u : 0u), exponent);
}

} // namespace jcampnum
