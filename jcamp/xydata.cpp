#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"

#include <algorithm>
#include <array>
#include <limits>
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

// The digit an ASDF letter stands for and the sign it gives its value ("@" and "%" are 0, "A" to
// "I" and "J" to "R" are 1 to 9, "a" to "i" and "j" to "r" -1 to -9, "S" to "Z" 1 to 8, "s" 9).
struct Letter {
    unsigned char digit;
    signed char sign;
};

constexpr std::array<Letter, 256> makeLetters()
{
    std::array<Letter, 256> t{};
    for (auto& l : t)
        l = {0, 1};
    for (int k = 0; k < 9; ++k) {
        t['A' + k] = t['J' + k] = {static_cast<unsigned char>(k + 1), 1};
        t['a' + k] = t['j' + k] = {static_cast<unsigned char>(k + 1), -1};
    }
    for (int k = 0; k < 8; ++k)
        t['S' + k] = {static_cast<unsigned char>(k + 1), 1};
    t['s'] = {9, 1};
    return t;
}

constexpr std::array<Letter, 256> letters = makeLetters();

inline int letterDigit(char c, bool& negative)
{
    const Letter l = letters[static_cast<unsigned char>(c)];
    negative = l.sign < 0;
    return l.digit;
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
// overflowing); after a decimal number the sums are floating-point.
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
    void add(std::int64_t diff)
    {
        if (exact)
            i = saturatingAdd(i, diff);
        else
            d += static_cast<double>(diff);
    }
};

constexpr std::uint64_t maxInt64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// A plain number at p in its general form: optional sign, digits, optional point and digits,
// optional exponent by the rule above. A lone sign reads as 0. Returns the number's end.
const char* plainNumber(const char* p, const char* end, Running& value)
{
    const char* b = p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint64_t m = 0;
    const char* digits = p;
    while (p != end && isDigit(*p))
        addDigit(m, *p++);
    bool decimal = false;
    if (p != end && *p == '.' && (p != digits || (p + 1 != end && isDigit(p[1])))) {
        decimal = true;
        while (++p != end && isDigit(*p)) {
        }
    }
    if (p != digits) {
        const char* beforeExponent = p;
        p = takeExponent(b, p, end);
        decimal = decimal || p != beforeExponent;
    }
    if (decimal) {
        value.exact = false;
        value.d = toDouble(b, p);
    } else {
        value.setInt(signedValue(m, negative));
    }
    return p;
}

// Makes room for n more values, growing by doubling but never beyond the limit of values.
inline void reserveMore(std::vector<double>& values, std::size_t n, std::size_t limit)
{
    if (values.capacity() - values.size() < n)
        values.reserve(std::min(limit, std::max(values.size() + n, 2 * values.capacity())));
}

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

[[gnu::flatten]] std::size_t JcampHeader::decodeLine(std::string_view text, double* abscissa,
                                                     std::vector<double>& values, JcampValueKind& kindOut,
                                                     std::size_t limit)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    kindOut = JcampValueKind::None;

    // A point directly followed by a digit begins a plain number (".5"); other points separate.
    const auto numberAtPoint = [end](const char* q) { return *q == '.' && q + 1 != end && isDigit(q[1]); };

    while (p != end && classOf(*p) == Separator && !numberAtPoint(p))
        ++p;
    if (p == end || *p == '\0')
        return 0;

    // The abscissa: the first character whatever it is, the digits and points after it, and an
    // exponent by the rule above.
    const char* a = p++;
    while (p != end && (isDigit(*p) || *p == '.'))
        ++p;
    p = takeExponent(a, p, end);
    if (abscissa) {
        double x = 0;
        *abscissa = parseStreamNumber(a, p, x) != a ? x : static_cast<double>(UNSET_VALUE);
    }

    const std::size_t start = values.size();
    if (start >= limit)
        return 0;
    std::size_t room = limit - start; // values that may still be stored
    // Without repeat counts a line gives at most one value per character: with room for those,
    // storing a value below never reallocates.
    reserveMore(values, std::min(room, static_cast<std::size_t>(end - p)), limit);

    JcampValueKind kind = JcampValueKind::None;
    Running prev;
    std::int64_t lastDif = 0;
    bool any = false; // a value has been given on this line

    const auto store = [&] {
        values.push_back(prev.value());
        any = true;
        return --room != 0;
    };
    while (p != end) {
        const char c = *p;
        if (isDigit(c)) {
            // Most plain numbers are integers of a few digits between blanks or commas.
            const char* q = p;
            std::uint64_t m = 0;
            while (q != end && isDigit(*q) && q - p < 18)
                m = m * 10 + static_cast<unsigned>(*q++ - '0');
            if (q == end || (!isDigit(*q) && *q != '.' && *q != 'E' && *q != 'e')) {
                prev.setInt(static_cast<std::int64_t>(m));
                p = q;
            } else {
                p = plainNumber(p, end, prev);
            }
            kind = JcampValueKind::Plain;
            if (!store())
                break;
            while (p != end && (*p == ' ' || *p == ','))
                ++p;
            continue;
        }
        const unsigned cls = classOf(c);
        if ((1u << cls) & ((1u << Dif) | (1u << Sqz))) {
            const Letter letter = letters[static_cast<unsigned char>(c)];
            std::uint64_t m = letter.digit;
            const char* const digits = ++p;
            // Seventeen more digits cannot overflow; longer runs saturate.
            while (p != end && isDigit(*p)) {
                if (p - digits == 17) {
                    while (p != end && isDigit(*p))
                        addDigit(m, *p++);
                    break;
                }
                m = m * 10 + static_cast<unsigned>(*p++ - '0');
            }
            // The sign is applied by multiplying: random signs of differences would defeat
            // branch prediction.
            const std::int64_t value = static_cast<std::int64_t>(m > maxInt64 ? maxInt64 : m) * letter.sign;
            if (cls == Dif) {
                lastDif = value;
                if (any)
                    prev.add(value);
                else
                    prev.setInt(0); // a line cannot begin with a difference: it starts from 0
                kind = JcampValueKind::Dif;
            } else {
                prev.setInt(value);
                kind = JcampValueKind::Sqz;
            }
            if (!store())
                break;
        } else if (cls == Dup) {
            std::uint64_t m = letters[static_cast<unsigned char>(c)].digit;
            while (++p != end && isDigit(*p))
                addDigit(m, *p);
            // The value before the count stands m times in all; with nothing before it on the
            // line, the count gives m zeros.
            std::size_t extra;
            if (!any) {
                prev.setInt(0);
                extra = static_cast<std::size_t>(std::min<std::uint64_t>(m, room));
            } else {
                extra = m > 1 ? static_cast<std::size_t>(std::min<std::uint64_t>(m - 1, room)) : 0;
            }
            if (kind == JcampValueKind::Dif && any) {
                // Repeating a difference keeps the values rising or falling by it.
                reserveMore(values, extra, limit);
                for (std::size_t k = 0; k < extra; ++k) {
                    prev.add(lastDif);
                    values.push_back(prev.value());
                }
            } else {
                values.insert(values.end(), extra, prev.value());
            }
            any = any || extra > 0;
            room -= extra;
            if (room == 0)
                break;
            // The kind stays as it was.
        } else if (cls == Separator) {
            if (!numberAtPoint(p)) {
                ++p;
                continue;
            }
            p = plainNumber(p, end, prev);
            kind = JcampValueKind::Plain;
            if (!store())
                break;
        } else if (cls == Sign) {
            p = plainNumber(p, end, prev);
            kind = JcampValueKind::Plain;
            if (!store())
                break;
        } else if (cls == Missing) {
            ++p;
            prev.setInt(0); // the kind stays as it was
            if (!store())
                break;
        } else {
            break; // a NUL byte ends the line like its end
        }
    }
    kindOut = kind;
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
        ordinates.reserve(std::min(known ? limit : std::size_t(1) << 16, chars + 1));

        std::vector<double>& v = ordinates; // the work array: becomes the ordinates in place
        std::size_t n = 0;                  // values counted so far
        bool pending = false;               // v[n] holds the last line's check value
        std::size_t pendingLine = 0;
        for (std::size_t k = first; k < last; ++k) {
            // The line's first value takes the place of the check value waiting there.
            double check = 0;
            if (pending) {
                check = v[n];
                v.resize(n);
            }
            JcampValueKind kind;
            const std::size_t got = decodeLine(lines.text(k), nullptr, v, kind, limit);
            if (got == 0) {
                // An empty line, or one with only an abscissa, leaves the check value waiting.
                if (pending)
                    v.push_back(check);
                continue;
            }
            // The check value is the standard's repetition of this line's first ordinate.
            if (pending && check != v[n])
                yCheckMismatches.push_back({pendingLine + 1, check, v[n]});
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
