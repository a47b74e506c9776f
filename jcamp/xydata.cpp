// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/guarded.h"
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

using namespace jcampnum;

namespace
{

enum CharClass { Separator, Digit, Sign, Sqz, Dif, Dup, Missing, End };

constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> t{};
    t[0] = End;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = Digit;
    t['+'] = t['-'] = Sign;
    t['@'] = Sqz;
    t['%'] = Dif;
    for (int k = 0; k < 9; ++k) {
        t['A' + k] = t['a' + k] = Sqz;
        t['J' + k] = t['j' + k] = Dif;
    }
    for (int c = 'S'; c <= 'Z'; ++c)
        t[c] = Dup;
    t['s'] = Dup;
    t['?'] = Missing;
    return t;
}

constexpr std::array<unsigned char, 256> Classes = makeClasses();

// The digit an ASDF letter stands for, and whether its value is negative: "@" and "%" are 0, "A" to
// "I" and "J" to "R" 1 to 9, "a" to "i" and "j" to "r" -1 to -9, "S" to "Z" 1 to 8, "s" 9.
struct Letter {
    unsigned char digit = 0;
    bool negative = false;
};

constexpr std::array<Letter, 256> makeLetters()
{
    std::array<Letter, 256> t{};
    for (int k = 0; k < 9; ++k) {
        t['A' + k] = t['J' + k] = {static_cast<unsigned char>(k + 1), false};
        t['a' + k] = t['j' + k] = {static_cast<unsigned char>(k + 1), true};
    }
    for (int k = 0; k < 8; ++k)
        t['S' + k] = {static_cast<unsigned char>(k + 1), false};
    t['s'] = {9, false};
    return t;
}

constexpr std::array<Letter, 256> Letters = makeLetters();

// Eighteen decimal digits always fit in 63 bits; a longer run is read digit by digit with a check.
constexpr std::ptrdiff_t QuickDigits = 18;

// Reads the digits at p into magnitude (which may hold digits already: quick more of them are
// read unchecked) and returns their end. Beyond 64 bits the magnitude sticks at the largest.
const char* readDigits(const char* p, const char* end, std::uint64_t& magnitude, std::ptrdiff_t quick)
{
    const char* const bound = end - p > quick ? p + quick : end;
    for (; p != bound; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        if (digit > 9)
            return p;
        magnitude = magnitude * 10 + digit;
    }
    while (p != end && isDigit(*p))
        addDigit(magnitude, *p++);
    return p;
}

// The integer of a sign and a magnitude; beyond 64 bits it stays at the largest magnitude.
std::int64_t integerValue(std::uint64_t magnitude, bool negative)
{
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return signedValue(std::min(magnitude, limit), negative);
}

// A value of a data line: an exact integer, or a double once a decimal number took part.
struct Value {
    bool exact = true;
    std::int64_t integer = 0;
    double decimal = 0;

    static Value of(std::int64_t i) { return {true, i, 0}; }
    double asDouble() const { return exact ? static_cast<double>(integer) : decimal; }
    Value plus(std::int64_t d) const
    {
        return exact ? of(saturatingAdd(integer, d)) : Value{false, 0, decimal + static_cast<double>(d)};
    }
};

// A point directly followed by a digit begins a plain number (".5"); other points separate.
bool pointBeginsNumber(const char* p, const char* end)
{
    return *p == '.' && p + 1 != end && isDigit(p[1]);
}

// An "E" or "e" belongs to a plain number only right after its digits or point and when a sign
// and a digit follow; otherwise it keeps its ASDF meaning. Returns the end of the number whose
// digits or point end at q.
const char* exponentEnd(const char* number, const char* q, const char* end)
{
    if (q == number || !(isDigit(q[-1]) || q[-1] == '.'))
        return q;
    if (end - q >= 3 && (*q == 'E' || *q == 'e') && (q[1] == '+' || q[1] == '-') && isDigit(q[2])) {
        q += 3;
        while (q != end && isDigit(*q))
            ++q;
    }
    return q;
}

// The plain number at p: [sign] digits [. digits] [exponent], an exact integer, or a double when
// it has a point or an exponent. A lone sign reads as 0. Moves p past it.
Value plainNumber(const char*& p, const char* end)
{
    const char* const number = p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    const char* const digits = p;
    std::uint64_t magnitude = 0;
    p = readDigits(p, end, magnitude, QuickDigits);
    // The usual number: digits alone, up to a blank, the next token or the line's end.
    if (p == end || !(*p == '.' || *p == 'E' || *p == 'e'))
        return Value::of(integerValue(magnitude, negative));
    const char* const integerEnd = p;
    if (*p == '.' && (p != digits || pointBeginsNumber(p, end)))
        for (++p; p != end && isDigit(*p);)
            ++p;
    if (p != digits)
        p = exponentEnd(number, p, end);
    if (p == integerEnd)
        return Value::of(integerValue(magnitude, negative));
    double v = 0;
    parseStreamNumber(number, p, v);
    return Value{false, 0, v};
}

// The magnitude of the ASDF letter at p and the digits after it. Moves p past them.
std::uint64_t tokenMagnitude(const char*& p, const char* end)
{
    std::uint64_t magnitude = Letters[static_cast<unsigned char>(*p++)].digit;
    if (p != end && isDigit(*p)) // most tokens are their letter alone
        p = readDigits(p, end, magnitude, QuickDigits - 1);
    return magnitude;
}

// The signed value of the SQZ or DIF token at p. Moves p past it.
std::int64_t tokenValue(const char*& p, const char* end)
{
    const bool negative = Letters[static_cast<unsigned char>(*p)].negative;
    return integerValue(tokenMagnitude(p, end), negative);
}

// Decodes the values of a data line from p on, token by token, appending them to values but no
// more than room of them. Returns how many it appended, and in kindOut that of the last
// value-giving token.
std::size_t readValues(const char* p, const char* const end, std::vector<double>& values, const std::size_t room,
                       JcampValueKind& kindOut)
{
    // The values reach the vector a few at a time, so that adding one is a store, not a call.
    double pending[32];
    double* next = pending;
    const auto add = [&](double v) {
        *next++ = v;
        if (next == std::end(pending)) {
            values.insert(values.end(), pending, next);
            next = pending;
        }
    };
    std::size_t left = room;
    Value last;
    std::int64_t lastDifference = 0;
    JcampValueKind kind = JcampValueKind::None;
    while (left > 0 && p != end) {
        if (*p == ' ') { // the usual separator
            ++p;
            continue;
        }
        const int cls = Classes[static_cast<unsigned char>(*p)];
        switch (cls) {
        case Separator:
            if (!pointBeginsNumber(p, end)) {
                ++p;
                continue;
            }
            [[fallthrough]];
        case Digit:
        case Sign:
            last = plainNumber(p, end);
            kind = JcampValueKind::Plain;
            break;
        case Sqz:
        case Dif: {
            const std::int64_t value = tokenValue(p, end);
            if (cls == Sqz) {
                last = Value::of(value);
                kind = JcampValueKind::Sqz;
            } else {
                // A line cannot begin with a difference: it starts from 0.
                lastDifference = value;
                last = left < room ? last.plus(lastDifference) : Value::of(0);
                kind = JcampValueKind::Dif;
            }
            break;
        }
        case Dup: {
            // The value before the count stands count times in all, rising or falling by the last
            // difference after a DIF token; with nothing before it on the line, the count gives
            // zeros. The kind stays as it was.
            const std::uint64_t times = tokenMagnitude(p, end);
            const bool first = left == room;
            if (first)
                last = Value::of(0);
            const std::uint64_t more = std::min<std::uint64_t>(first ? times : (times > 0 ? times - 1 : 0), left);
            const bool rising = !first && kind == JcampValueKind::Dif;
            for (std::uint64_t k = 0; k < more; ++k) {
                if (rising)
                    last = last.plus(lastDifference);
                add(last.asDouble());
            }
            left -= more;
            continue;
        }
        case Missing:
            ++p;
            last = Value::of(0); // the kind stays as it was
            break;
        default:
            p = end; // a NUL byte ends the line
            continue;
        }
        add(last.asDouble());
        --left;
    }
    values.insert(values.end(), pending, next);
    kindOut = kind;
    return room - left;
}

} // namespace

int JcampHeader::classifyChar(char c)
{
    return Classes[static_cast<unsigned char>(c)];
}

std::size_t JcampHeader::decodeLine(std::string_view text, JcampAbscissa* abscissa, std::vector<double>& values,
                                    JcampValueKind& kind, std::size_t limit)
{
    kind = JcampValueKind::None;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && Classes[static_cast<unsigned char>(*p)] == Separator && !pointBeginsNumber(p, end))
        ++p;
    if (p == end || *p == '\0')
        return 0;
    // The abscissa: the first character whatever it is, with the digits and points after it. The
    // usual plain decimal is read on the way.
    const char* const a = p;
    double quick = std::numeric_limits<double>::quiet_NaN();
    const char* const plain = parseNumberRoughly(a, end, quick);
    for (p = plain != a ? plain : a + 1; p != end; ++p)
        if (static_cast<unsigned char>(*p) - unsigned('0') > 9 && *p != '.')
            break;
    p = exponentEnd(a, p, end);
    if (abscissa)
        *abscissa = {std::string_view(a, static_cast<std::size_t>(p - a)),
                     p == plain ? quick : std::numeric_limits<double>::quiet_NaN()};
    return values.size() < limit ? readValues(p, end, values, limit - values.size(), kind) : 0;
}

JcampStatus JcampHeader::decodeXyData(const JcampRecord& record, const JcampLines& lines)
{
    ordinates.clear();
    yCheckMismatches.clear();
    hasXyData = true;
    decodedPoints = 0;
    abscissaFailureLine = 0;
    const JcampStatus st = guarded([&] { return decodeValues(record, lines); });
    if (st != JCAMP_OK)
        ordinates.clear();
    return st;
}

namespace
{

// The abscissa each data line should give: that of its first point, computed from FIRSTX, LASTX
// and NPOINTS as the text export computes it. A line passes when its X, times XFACTOR, lies within
// half a point's spacing of that value, that is nearer to its own point than to any other: the
// rounded X values instruments write pass, a line that starts one point or more away (after a lost
// line or lost bytes) fails.
class AbscissaCheck
{
  public:
    AbscissaCheck(const JcampHeader& h)
    {
        const double unset = static_cast<double>(UNSET_VALUE);
        if (h.nPoints < 2 || h.firstX == unset || h.lastX == unset)
            return;
        firstX = h.firstX;
        step = (h.lastX - h.firstX) / static_cast<double>(h.nPoints - 1);
        factor = h.xFactor == unset ? 1.0 : h.xFactor;
        // A little room for the rounding of the products themselves.
        tolerance = 0.5 * std::fabs(step) + 1e-9 * std::max(std::fabs(h.firstX), std::fabs(h.lastX));
        active = std::isfinite(step) && step != 0 && std::isfinite(factor) && std::isfinite(tolerance);
    }

    // Whether a line whose first value is point i may carry the abscissa x.
    bool holds(std::size_t i, const JcampAbscissa& x) const
    {
        if (!active)
            return true;
        const double expected = firstX + static_cast<double>(i) * step;
        // The quick reading settles it, unless the line lies so near the edge of its tolerance
        // that only the exact reading can.
        if (!std::isnan(x.quick)) {
            const double off = std::fabs(x.quick * factor - expected);
            const double doubt = 1e-12 * (std::fabs(x.quick * factor) + std::fabs(expected));
            if (off < tolerance - doubt)
                return true;
            if (off > tolerance + doubt)
                return false;
        }
        const char* const begin = x.text.data();
        double exact;
        if (parseStreamNumber(begin, begin + x.text.size(), exact) == begin)
            exact = static_cast<double>(UNSET_VALUE);
        return std::fabs(exact * factor - expected) <= tolerance;
    }

  private:
    bool active = false;
    double firstX = 0;
    double step = 0;
    double factor = 1;
    double tolerance = 0;
};

} // namespace

JcampStatus JcampHeader::decodeValues(const JcampRecord& record, const JcampLines& lines)
{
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
    // Room for the values the lines can hold, at one per character, but no more than the count.
    std::size_t characters = 0;
    for (std::size_t k = first; k < last; ++k)
        characters += lines.text(k).size();
    ordinates.reserve(std::min(known ? limit : std::size_t(1) << 16, characters + 1));

    const AbscissaCheck abscissas(*this);
    std::vector<double>& v = ordinates; // the work array: becomes the ordinates in place
    std::size_t n = 0;                  // values counted so far
    bool pending = false;               // v[n] holds the last line's check value
    std::size_t pendingLine = 0;
    std::size_t k = first;
    for (; k < last; ++k) {
        // The line's first value takes the place of the check value waiting there.
        double check = 0;
        if (pending) {
            check = v[n];
            v.resize(n);
        }
        JcampValueKind kind;
        JcampAbscissa x;
        const std::size_t got = decodeLine(lines.text(k), &x, v, kind, limit);
        if (got == 0) {
            // An empty line, or one with only an abscissa, leaves the check value waiting.
            if (pending)
                v.push_back(check);
            continue;
        }
        // The check value is the standard's repetition of this line's first ordinate.
        if (pending && check != v[n])
            yCheckMismatches.push_back({pendingLine + 1, check, v[n]});
        // The line's first value is point n.
        if (abscissaFailureLine == 0 && !abscissas.holds(n, x))
            abscissaFailureLine = k + 1;
        n = v.size();
        pending = kind == JcampValueKind::Dif;
        if (pending) {
            --n;
            pendingLine = k;
        }
        if ((known && n > nPoints) || v.size() >= limit) {
            ++k;
            break;
        }
    }
    // A check value that no line replaced is the last point (a last line without the
    // repetition); it counts, and stays where it is.
    decodedPoints = v.size();
    if (known)
        decodedPoints = countPointsAfter(lines, k, last, pending, decodedPoints);

    if (v.size() > wanted)
        v.resize(wanted);
    const double factor = yFactor == static_cast<double>(UNSET_VALUE) ? 1.0 : yFactor;
    if (factor != 1.0)
        for (double& x : v)
            x *= factor;
    return JCAMP_OK;
}

std::size_t JcampHeader::countPointsAfter(const JcampLines& lines, std::size_t k, std::size_t last,
                                          bool pending, std::size_t points)
{
    // Only a block whose lines run on past its count gets here: they are counted, not kept, a
    // line at a time (a line of more values than that counts as that many).
    constexpr std::size_t LineLimit = std::size_t(1) << 16;
    std::vector<double> line;
    for (; k < last; ++k) {
        line.clear();
        JcampValueKind kind;
        const std::size_t got = decodeLine(lines.text(k), nullptr, line, kind, LineLimit);
        if (got == 0)
            continue;
        points += pending ? got - 1 : got;
        pending = kind == JcampValueKind::Dif;
    }
    return points;
}
