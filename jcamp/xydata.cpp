#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

using namespace jcampnum;

namespace
{

enum CharClass : unsigned char { Separator, Digit, Sign, Sqz, Dif, Dup, Missing, End };

constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> t{};
    t[0] = End;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = Digit;
    t['+'] = t['-'] = Sign;
    t['@'] = Sqz;
    for (int c = 'A'; c <= 'I'; ++c)
        t[c] = t[c - 'A' + 'a'] = Sqz;
    t['%'] = Dif;
    for (int c = 'J'; c <= 'R'; ++c)
        t[c] = t[c - 'A' + 'a'] = Dif;
    for (int c = 'S'; c <= 'Z'; ++c)
        t[c] = Dup;
    t['s'] = Dup;
    t['?'] = Missing;
    return t;
}

constexpr std::array<unsigned char, 256> classes = makeClasses();

inline unsigned classOf(char c)
{
    return classes[static_cast<unsigned char>(c)];
}

// The digit an ASDF letter stands for, and whether it makes its value negative.
inline int letterDigit(char c, bool& negative)
{
    negative = false;
    if (c == '@' || c == '%')
        return 0;
    if (c >= 'A' && c <= 'I')
        return c - 'A' + 1;
    if (c >= 'a' && c <= 'i') {
        negative = true;
        return c - 'a' + 1;
    }
    if (c >= 'J' && c <= 'R')
        return c - 'J' + 1;
    if (c >= 'j' && c <= 'r') {
        negative = true;
        return c - 'j' + 1;
    }
    if (c >= 'S' && c <= 'Z')
        return c - 'S' + 1;
    return 9; // 's'
}

// An "E" or "e" belongs to a plain number only right after its digits or point and when a sign
// and a digit follow; otherwise it keeps its ASDF meaning. Returns the end of the number.
inline const char* takeExponent(const char* numberBegin, const char* p, const char* end)
{
    if (p == numberBegin || !(isDigit(p[-1]) || p[-1] == '.'))
        return p;
    if (end - p >= 3 && (*p == 'E' || *p == 'e') && (p[1] == '+' || p[1] == '-') && isDigit(p[2])) {
        p += 3;
        while (p != end && isDigit(*p))
            ++p;
    }
    return p;
}

// The value of the last point decoded on a line: integers stay exact (and saturate instead of
// overflowing); a decimal number makes the following sums floating-point.
struct Running {
    bool exact = true;
    std::int64_t i = 0;
    double d = 0;

    double value() const { return exact ? static_cast<double>(i) : d; }
    void setInt(std::int64_t v)
    {
        exact = true;
        i = v;
    }
    void setDouble(double v)
    {
        exact = false;
        d = v;
    }
    void add(std::int64_t diff)
    {
        if (exact)
            i = saturatingAdd(i, diff);
        else
            d += static_cast<double>(diff);
    }
};

} // namespace

int JcampHeader::classifyChar(char c)
{
    return classOf(c);
}

std::string JcampHeader::expandToken(std::string_view token)
{
    std::string out;
    if (token.empty())
        return out;
    const char c = token[0];
    switch (classOf(c)) {
    case Digit:
    case Sign:
        out.push_back(c);
        break;
    case Missing:
        out.push_back('0');
        break;
    case Sqz:
    case Dif:
    case Dup: {
        bool negative;
        const int digit = letterDigit(c, negative);
        if (negative)
            out.push_back('-');
        out.push_back(static_cast<char>('0' + digit));
        break;
    }
    default:
        break; // any other first character is dropped
    }
    out.append(token.substr(1));
    return out;
}

std::size_t JcampHeader::decodeLine(std::string_view text, double& abscissa, std::vector<double>& values,
                                    JcampValueKind& kind, std::size_t limit)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    kind = JcampValueKind::None;

    const auto startsNumberAtPoint = [&](const char* q) {
        return *q == '.' && q + 1 != end && isDigit(q[1]);
    };
    const auto skipSeparators = [&] {
        while (p != end && classOf(*p) == Separator && !startsNumberAtPoint(p))
            ++p;
    };

    skipSeparators();
    if (p == end || *p == '\0')
        return 0;

    // The abscissa: the first character whatever it is, the digits and points after it, and an
    // exponent by the rule above.
    const char* a = p++;
    while (p != end && (isDigit(*p) || *p == '.'))
        ++p;
    p = takeExponent(a, p, end);
    const char* aEnd = scanStreamNumber(a, p);
    abscissa = aEnd != a ? toDouble(a, aEnd) : static_cast<double>(UNSET_VALUE);

    const std::size_t start = values.size();
    Running prev;
    std::int64_t lastDif = 0;
    const auto full = [&] { return values.size() >= limit; };
    const auto push = [&](const Running& r) {
        if (!full())
            values.push_back(r.value());
    };

    while (!full()) {
        skipSeparators();
        if (p == end)
            break;
        const char c = *p;
        const unsigned cls = startsNumberAtPoint(p) ? static_cast<unsigned>(Digit) : classOf(c);
        if (cls == Digit || cls == Sign) {
            // A plain number: optional sign, digits, optional point and digits, optional exponent.
            const char* b = p;
            bool negative = false;
            if (cls == Sign)
                negative = *p++ == '-';
            std::uint64_t m = 0;
            const char* digits = p;
            while (p != end && isDigit(*p))
                addDigit(m, *p++);
            bool decimal = false;
            if (p != end && *p == '.' && (p != digits || (p + 1 != end && isDigit(p[1])))) {
                decimal = true;
                ++p;
                while (p != end && isDigit(*p))
                    ++p;
            }
            const char* beforeExponent = p;
            if (p != digits)
                p = takeExponent(b, p, end);
            decimal = decimal || p != beforeExponent;
            if (decimal)
                prev.setDouble(toDouble(b, p));
            else
                prev.setInt(signedValue(m, negative)); // a lone sign reads as 0
            kind = JcampValueKind::Plain;
            push(prev);
        } else if (cls == Sqz || cls == Dif || cls == Dup) {
            bool negative;
            std::uint64_t m = static_cast<std::uint64_t>(letterDigit(c, negative));
            ++p;
            while (p != end && isDigit(*p))
                addDigit(m, *p++);
            const std::size_t count = values.size() - start;
            if (cls == Sqz) {
                prev.setInt(signedValue(m, negative));
                kind = JcampValueKind::Sqz;
                push(prev);
            } else if (cls == Dif) {
                lastDif = signedValue(m, negative);
                if (count == 0)
                    prev.setInt(0); // a line cannot begin with a difference: it starts from 0
                else
                    prev.add(lastDif);
                kind = JcampValueKind::Dif;
                push(prev);
            } else if (count == 0) {
                // A repeat count with nothing before it on the line: that many zeros.
                prev.setInt(0);
                const std::size_t room = limit - values.size();
                values.insert(values.end(), static_cast<std::size_t>(std::min<std::uint64_t>(m, room)), 0.0);
            } else if (m > 1) {
                const std::size_t room = limit - values.size();
                const std::size_t extra = static_cast<std::size_t>(std::min<std::uint64_t>(m - 1, room));
                if (kind == JcampValueKind::Dif) {
                    // Repeating a difference keeps the values rising or falling by it.
                    for (std::size_t k = 0; k < extra; ++k) {
                        prev.add(lastDif);
                        values.push_back(prev.value());
                    }
                } else {
                    values.insert(values.end(), extra, prev.value());
                }
            }
        } else if (cls == Missing) {
            ++p;
            prev.setInt(0);
            push(prev);
        } else {
            break; // a NUL byte ends the line like its end
        }
    }
    return values.size() - start;
}

JcampStatus JcampHeader::decodeXyData(const JcampRecord& record, const JcampLines& lines)
{
    try {
        ordinates.clear();
        yCheckMismatches.clear();
        if (nPoints > JcampMaxPoints)
            return JCAMP_NO_MEMORY;
        // Without NPOINTS before the data, every value is kept (up to the reader's bound) so that an
        // NPOINTS record after the data still finds them.
        const bool known = nPoints > 0;
        const std::size_t wanted = known ? nPoints : JcampMaxPoints;
        // Room for 100 values beyond the count, as the last line read may carry some, plus the
        // check value waiting for the next line.
        const std::size_t limit = wanted + 101;

        const std::size_t first = record.firstLine + 1;
        const std::size_t last = record.firstLine + record.lineCount; // one past
        std::size_t chars = 0;
        for (std::size_t k = first; k < last; ++k)
            chars += lines.text(k).size();
        ordinates.reserve(std::min(known ? wanted + 1 : std::size_t(1) << 16, chars + 1));

        std::vector<double>& v = ordinates; // the work array: becomes the ordinates in place
        std::size_t n = 0;                  // values counted so far
        bool pending = false;               // v[n] holds the last line's check value
        std::size_t pendingLine = 0;
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t before = v.size();
            double abscissa;
            JcampValueKind kind;
            const std::size_t got = decodeLine(lines.text(k), abscissa, v, kind, limit);
            if (got == 0)
                continue; // an empty line, or one with only an abscissa, leaves the check waiting
            if (pending) {
                // The check value is the standard's repetition of this line's first ordinate.
                if (v[n] != v[before])
                    yCheckMismatches.push_back({pendingLine + 1, v[n], v[before]});
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(n));
            }
            n = v.size();
            pending = kind == JcampValueKind::Dif;
            if (pending) {
                --n;
                pendingLine = k;
            }
            if ((known && n > nPoints) || v.size() >= limit)
                break;
        }

        // A check value that no line replaced is the last point (a last line without the
        // repetition); it stays where it is.
        if (v.size() > wanted)
            v.resize(wanted);
        const double factor = yFactor == static_cast<double>(UNSET_VALUE) ? 1.0 : yFactor;
        if (factor != 1.0)
            for (double& x : v)
                x *= factor;
        return JCAMP_OK;
    } catch (const std::bad_alloc&) {
        ordinates.clear();
        return JCAMP_NO_MEMORY;
    } catch (const std::length_error&) {
        ordinates.clear();
        return JCAMP_NO_MEMORY;
    }
}
