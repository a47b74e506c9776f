#include "jcamp/hugepages.h"
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"

#include <algorithm>
#include <array>
#include <cstring>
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

constexpr std::uint64_t maxInt64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// A value read from a line: integers stay exact (and saturate instead of overflowing); a decimal
// number is a double, and so are the sums after it. next is where the line goes on.
struct Value {
    bool exact = true;
    std::int64_t i = 0;
    double d = 0;
    const char* next = nullptr;
};

// A plain number at p in its general form: optional sign, digits, optional point and digits,
// optional exponent by the rule above. A lone sign reads as 0.
Value plainNumber(const char* p, const char* end)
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
    Value v;
    v.next = p;
    if (decimal) {
        v.exact = false;
        v.d = toDouble(b, p);
    } else {
        v.i = signedValue(m, negative);
    }
    return v;
}

// The eight bytes at p as one word, the first in the lowest byte.
inline std::uint64_t loadWord(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
        w = __builtin_bswap64(w);
    return w;
}

// The top bit of each byte of w that is no decimal digit, exact up to the first such byte (a carry
// from it can only mark later ones); digits holds w's bytes minus '0'.
inline std::uint64_t nonDigitBytes(std::uint64_t w, std::uint64_t& digits)
{
    digits = w ^ 0x3030303030303030u; // digit bytes become 0 to 9
    return ((digits + 0x7676767676767676u) | digits) & 0x8080808080808080u;
}

// How many of the eight bytes at p, from the first on, are digits or points.
inline int leadingDigitsOrPoints(const char* p)
{
    const std::uint64_t w = loadWord(p);
    std::uint64_t digits;
    const std::uint64_t points = w ^ 0x2E2E2E2E2E2E2E2Eu; // points become 0
    const std::uint64_t zeroBytes =
        ~(((points & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | points | 0x7F7F7F7F7F7F7F7Fu);
    const std::uint64_t other = nonDigitBytes(w, digits) & ~zeroBytes;
    return other ? __builtin_ctzll(other) / 8 : 8;
}

// The number of decimal digits the eight bytes at p begin with (8 when all are digits), and in
// value the number they make. The bytes are read in one piece and the digits turned into a number
// without a loop.
inline int leadingDigits(const char* p, std::uint64_t& value)
{
    std::uint64_t digits;
    const std::uint64_t other = nonDigitBytes(loadWord(p), digits);
    const int count = other ? __builtin_ctzll(other) / 8 : 8;
    if (count == 0)
        return 0;
    // The digits shifted to the end, behind leading zeros, then combined pairwise, by fours and
    // by eights.
    std::uint64_t v = digits << (8 * (8 - count));
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    value = v;
    return count;
}

// Makes room for n more values, growing by doubling but never beyond the limit of values.
inline void reserveMore(std::vector<double>& values, std::size_t n, std::size_t limit)
{
    if (values.capacity() - values.size() < n) {
        values.reserve(std::min(limit, std::max(values.size() + n, 2 * values.capacity())));
        jcampmem::adviseHugePages(values.data() + values.size(),
                                  (values.capacity() - values.size()) * sizeof(double));
    }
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
    while (end - p >= 8) {
        const int n = leadingDigitsOrPoints(p);
        p += n;
        if (n < 8)
            break;
    }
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

    // The value of the last point given on the line. It lives in plain locals (not in a structure
    // that helpers reach through a reference) so that it stays in registers.
    JcampValueKind kind = JcampValueKind::None;
    bool exact = true; // the value is the integer iv, otherwise the double dv
    std::int64_t iv = 0;
    double dv = 0;
    std::int64_t lastDif = 0;
    bool any = false; // a value has been given on this line
    const auto take = [&exact, &iv, &dv](const Value& v) {
        exact = v.exact;
        iv = v.i;
        dv = v.d;
        return v.next;
    };

    while (p != end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const unsigned cls = classes[c];
        if (cls == Dif || cls == Sqz) {
            const Letter letter = letters[c];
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
                if (!any) {
                    exact = true; // a line cannot begin with a difference: it starts from 0
                    iv = 0;
                } else if (exact) {
                    iv = saturatingAdd(iv, value);
                } else {
                    dv += static_cast<double>(value);
                }
                kind = JcampValueKind::Dif;
            } else {
                exact = true;
                iv = value;
                kind = JcampValueKind::Sqz;
            }
        } else if (cls == Digit) {
            // Most plain numbers are integers of a few digits between blanks or commas.
            std::uint64_t m = 0;
            const char* q = p;
            if (end - p >= 8) {
                q += leadingDigits(p, m);
            } else {
                while (q != end && isDigit(*q))
                    m = m * 10 + static_cast<unsigned>(*q++ - '0');
            }
            if (q - p < 8 && (q == end || (!isDigit(*q) && *q != '.' && *q != 'E' && *q != 'e'))) {
                exact = true;
                iv = static_cast<std::int64_t>(m);
                p = q;
            } else {
                p = take(plainNumber(p, end));
            }
            kind = JcampValueKind::Plain;
            values.push_back(exact ? static_cast<double>(iv) : dv);
            any = true;
            if (--room == 0)
                break;
            while (p != end && (*p == ' ' || *p == ','))
                ++p;
            continue;
        } else if (cls == Dup) {
            std::uint64_t m = letters[c].digit;
            while (++p != end && isDigit(*p))
                addDigit(m, *p);
            // The value before the count stands m times in all; with nothing before it on the
            // line, the count gives m zeros.
            std::size_t extra;
            if (!any) {
                exact = true;
                iv = 0;
                extra = static_cast<std::size_t>(std::min<std::uint64_t>(m, room));
            } else {
                extra = m > 1 ? static_cast<std::size_t>(std::min<std::uint64_t>(m - 1, room)) : 0;
            }
            if (kind == JcampValueKind::Dif && any) {
                // Repeating a difference keeps the values rising or falling by it.
                reserveMore(values, extra, limit);
                for (std::size_t k = 0; k < extra; ++k) {
                    if (exact)
                        iv = saturatingAdd(iv, lastDif);
                    else
                        dv += static_cast<double>(lastDif);
                    values.push_back(exact ? static_cast<double>(iv) : dv);
                }
            } else {
                values.insert(values.end(), extra, exact ? static_cast<double>(iv) : dv);
            }
            any = any || extra > 0;
            room -= extra;
            if (room == 0)
                break;
            continue; // the kind stays as it was
        } else if (cls == Separator) {
            if (!numberAtPoint(p)) {
                ++p;
                continue;
            }
            p = take(plainNumber(p, end));
            kind = JcampValueKind::Plain;
        } else if (cls == Sign) {
            p = take(plainNumber(p, end));
            kind = JcampValueKind::Plain;
        } else if (cls == Missing) {
            ++p;
            exact = true; // the kind stays as it was
            iv = 0;
        } else {
            break; // a NUL byte ends the line like its end
        }
        values.push_back(exact ? static_cast<double>(iv) : dv);
        any = true;
        if (--room == 0)
            break;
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
        jcampmem::adviseHugePages(ordinates.data(), ordinates.capacity() * sizeof(double));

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
