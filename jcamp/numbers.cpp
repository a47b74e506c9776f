#include "jcamp/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <system_error>

namespace jcampnum
{

const char* scanStreamNumber(const char* p, const char* end)
{
    const char* q = p;
    if (q != end && (*q == '+' || *q == '-'))
        ++q;
    const char* digits = q;
    while (q != end && isDigit(*q))
        ++q;
    bool any = q != digits;
    if (q != end && *q == '.') {
        const char* frac = ++q;
        while (q != end && isDigit(*q))
            ++q;
        any = any || q != frac;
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
    return q;
}

double toDouble(const char* begin, const char* end)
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
        const bool negative = *begin == '-';
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    return 0;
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
