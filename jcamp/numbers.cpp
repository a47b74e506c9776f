#include "jcamp/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

} // namespace jcampnum
