#include "jcamp/guarded.h"
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// The digit an ASDF letter stands for: "@" and "%" are 0, "A" to "I" and "J" to "R" 1 to 9, "a" to
// "i" and "j" to "r" -1 to -9, "S" to "Z" 1 to 8, "s" 9.
int letterDigit(char c, bool& negative)
{
    negative = (c >= 'a' && c <= 'i') || (c >= 'j' && c <= 'r');
    if (c >= 'A' && c <= 'I')
        return c - 'A' + 1;
    if (c >= 'J' && c <= 'R')
        return c - 'J' + 1;
    if (negative)
        return c <= 'i' ? c - 'a' + 1 : c - 'j' + 1;
    if (c >= 'S' && c <= 'Z')
        return c - 'S' + 1;
    return c == 's' ? 9 : 0;
}

// The integer of a sign and a magnitude; beyond 64 bits it stays at the largest magnitude.
std::int64_t integerValue(std::uint64_t magnitude, bool negative)
{
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return signedValue(std::min(magnitude, limit), negative);
}

// A signed decimal integer, as expandToken writes it.
std::int64_t integerOf(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i)
        addDigit(magnitude, text[i]);
    return integerValue(magnitude, negative);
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

// Decodes one data line, token by token, into the values that follow those already held.
class LineReader
{
  public:
    LineReader(std::string_view text, std::vector<double>& values, std::size_t limit)
        : p(text.data()), end(text.data() + text.size()), values(values), start(values.size()), limit(limit)
    {
    }

    // Reads the abscissa: the first character whatever it is, with the digits and points after it.
    // False for a line that holds nothing.
    bool readAbscissa(double* abscissa)
    {
        skipSeparators();
        if (classOf() == End)
            return false;
        const char* a = p++;
        while (p != end && (isDigit(*p) || *p == '.'))
            ++p;
        p = exponentEnd(a, p);
        double x = 0;
        if (abscissa)
            *abscissa = parseStreamNumber(a, p, x) != a ? x : static_cast<double>(UNSET_VALUE);
        return true;
    }

    void readValues()
    {
        while (!full()) {
            skipSeparators();
            switch (classOf()) {
            case Digit:
            case Sign:
            case Separator: // a point that begins a number
                add(plainNumber(), JcampValueKind::Plain);
                break;
            case Sqz:
                add(Value::of(integerOf(expanded())), JcampValueKind::Sqz);
                break;
            case Dif:
                difference();
                break;
            case Dup:
                repeat();
                break;
            case Missing:
                ++p;
                add(Value::of(0), kind); // the kind stays as it was
                break;
            default:
                return; // the end of the line, or a NUL byte
            }
        }
    }

    std::size_t count() const { return values.size() - start; }
    JcampValueKind lastKind() const { return kind; }

  private:
    int classOf() const { return p == end ? int(End) : int(Classes[static_cast<unsigned char>(*p)]); }
    bool full() const { return values.size() >= limit; }
    // A point directly followed by a digit begins a plain number (".5"); other points separate.
    bool pointBeginsNumber() const { return *p == '.' && p + 1 != end && isDigit(p[1]); }

    void skipSeparators()
    {
        while (classOf() == Separator && !pointBeginsNumber())
            ++p;
    }

    // An ASDF letter and the digits after it.
    std::string_view takeToken()
    {
        const char* t = p++;
        while (p != end && isDigit(*p))
            ++p;
        return std::string_view(t, static_cast<std::size_t>(p - t));
    }

    // The ASDF token at the read position, expanded to its digits: in a buffer of the line for the
    // usual few digits, in a string of its own for a longer one.
    std::string_view expanded()
    {
        const std::string_view t = takeToken();
        if (t.size() < sizeof shortToken)
            return std::string_view(shortToken, JcampHeader::expandToken(t, shortToken));
        longToken = JcampHeader::expandToken(t);
        return longToken;
    }

    // An "E" or "e" belongs to a plain number only right after its digits or point and when a sign
    // and a digit follow; otherwise it keeps its ASDF meaning.
    const char* exponentEnd(const char* number, const char* q) const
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

    // [sign] digits [. digits] [exponent]: an exact integer, or a double when it has a point or an
    // exponent. A lone sign reads as 0.
    Value plainNumber()
    {
        const char* number = p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        // The integer is read as the digits are passed, for the usual number without point.
        const char* digits = p;
        std::uint64_t magnitude = 0;
        for (; p != end && isDigit(*p); ++p)
            addDigit(magnitude, *p);
        const char* integerEnd = p;
        if (p != end && *p == '.' && (p != digits || pointBeginsNumber()))
            for (++p; p != end && isDigit(*p);)
                ++p;
        if (p != digits)
            p = exponentEnd(number, p);
        if (p == integerEnd)
            return Value::of(integerValue(magnitude, negative));
        double v = 0;
        parseStreamNumber(number, p, v);
        return Value{false, 0, v};
    }

    // A difference adds to the value before it; a line cannot begin with one, so it starts from 0.
    void difference()
    {
        lastDifference = integerOf(expanded());
        add(count() > 0 ? last.plus(lastDifference) : Value::of(0), JcampValueKind::Dif);
    }

    // The value before the count stands count times in all, rising or falling by the last
    // difference after a DIF token; with nothing before it on the line, the count gives zeros.
    void repeat()
    {
        std::uint64_t times = 0;
        for (char c : expanded())
            addDigit(times, c);
        const bool first = count() == 0;
        if (first)
            last = Value::of(0);
        std::uint64_t more = first ? times : (times > 0 ? times - 1 : 0);
        more = std::min<std::uint64_t>(more, limit - values.size());
        for (std::uint64_t k = 0; k < more; ++k) {
            if (!first && kind == JcampValueKind::Dif)
                last = last.plus(lastDifference);
            values.push_back(last.asDouble());
        }
    }

    void add(Value v, JcampValueKind k)
    {
        last = v;
        kind = k;
        values.push_back(v.asDouble());
    }

    const char* p;
    const char* const end;
    std::vector<double>& values;
    const std::size_t start;
    const std::size_t limit;
    char shortToken[32];
    std::string longToken;
    Value last;
    std::int64_t lastDifference = 0;
    JcampValueKind kind = JcampValueKind::None;
};

} // namespace

int JcampHeader::classifyChar(char c)
{
    return Classes[static_cast<unsigned char>(c)];
}

std::size_t JcampHeader::expandToken(std::string_view token, char* out)
{
    char* p = out;
    if (token.empty())
        return 0;
    switch (classifyChar(token[0])) {
    case Digit:
    case Sign:
        *p++ = token[0];
        break;
    case Missing:
        *p++ = '0';
        break;
    case Sqz:
    case Dif:
    case Dup: {
        bool negative;
        const int digit = letterDigit(token[0], negative);
        if (negative)
            *p++ = '-';
        *p++ = static_cast<char>('0' + digit);
        break;
    }
    default:
        break; // any other first character is dropped
    }
    p = std::copy(token.begin() + 1, token.end(), p);
    return static_cast<std::size_t>(p - out);
}

std::string JcampHeader::expandToken(std::string_view token)
{
    std::string out(token.size() + 1, '\0');
    out.resize(expandToken(token, out.data()));
    return out;
}

std::size_t JcampHeader::decodeLine(std::string_view text, double* abscissa, std::vector<double>& values,
                                    JcampValueKind& kind, std::size_t limit)
{
    kind = JcampValueKind::None;
    LineReader reader(text, values, limit);
    if (!reader.readAbscissa(abscissa) || values.size() >= limit)
        return 0;
    reader.readValues();
    kind = reader.lastKind();
    return reader.count();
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

    // Whether a line whose first value is point i may carry the abscissa x (as written).
    bool holds(std::size_t i, double x) const
    {
        return !active || std::fabs(x * factor - (firstX + static_cast<double>(i) * step)) <= tolerance;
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
        double x = 0;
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
