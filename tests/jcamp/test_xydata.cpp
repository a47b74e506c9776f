// SPDX-License-Identifier: GPL-3.0-or-later
// XYDATA decoding: character classes, ASDF tokens, data lines, check values and bounds.

#include "check.h"
#include "jcamp/numbers.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

using namespace testutil;

namespace
{

using Values = std::vector<double>;

Values line(const std::string& text, JcampValueKind* kindOut = nullptr, JcampAbscissa* abscissaOut = nullptr)
{
    Values v;
    JcampAbscissa x{"none", -1};
    JcampValueKind kind = JcampValueKind::None;
    const std::size_t got = JcampHeader::decodeLine(text, &x, v, kind);
    CHECK_EQ(got, v.size());
    if (kindOut)
        *kindOut = kind;
    if (abscissaOut)
        *abscissaOut = x;
    return v;
}

} // namespace

TEST_CASE(charactersFallIntoTheirClasses)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {" ,.;\t#&tuvwxyz", 0},     {"0123456789", 1}, {"+-", 2}, {"@ABCDEFGHIabcdefghi", 3},
        {"%JKLMNOPQRjklmnopqr", 4}, {"STUVWXYZs", 5},  {"?", 6},
    };
    for (const auto& [chars, cls] : cases)
        for (char c : chars)
            CHECK_EQ(JcampHeader::classifyChar(c), cls);
    CHECK_EQ(JcampHeader::classifyChar('\0'), 7);
    CHECK_EQ(JcampHeader::classifyChar('\xe9'), 0);
}

TEST_CASE(everyLetterStandsForItsDigit)
{
    // SQZ and DIF letters give the token's first digit and its sign; DUP letters a repeat count.
    const std::vector<std::pair<std::string, Values>> cases = {
        {"4000 @ABCDEFGHI", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"4000 abcdefghi", {-1, -2, -3, -4, -5, -6, -7, -8, -9}},
        {"4000 @JKLMNOPQR", {0, 1, 3, 6, 10, 15, 21, 28, 36, 45}},
        {"4000 I%jklmnopqr", {9, 9, 8, 6, 3, -1, -6, -12, -19, -27, -36}},
        {"4000 A23@5a0", {123, 5, -10}},
        {"4000 A23J05r12", {123, 228, -684}},
    };
    for (const auto& [text, values] : cases) {
        CHECK_EQ(line(text), values);
        if (!check::same(line(text), values))
            check::fail(__FILE__, __LINE__, "line " + text);
    }
    const std::string dups = "STUVWXYZs";
    for (std::size_t k = 0; k < dups.size(); ++k)
        CHECK_EQ(line(std::string("4000 B") + dups[k]), Values(k + 1, 2.0));
    CHECK_EQ(line("4000 BS0"), Values(10, 2.0));
}

TEST_CASE(dataLinesInEveryForm)
{
    using K = JcampValueKind;
    struct Case {
        std::string text;
        Values values;
        K kind;
    };
    const std::vector<Case> cases = {
        // Plain integers with blanks, commas or both; signs separate values too.
        {"4000 1 2 3", {1, 2, 3}, K::Plain},
        {"4400,17,18", {17, 18}, K::Plain},
        {"4000 1,2 , 3,", {1, 2, 3}, K::Plain},
        {"4000-1-2+3", {-1, -2, 3}, K::Plain},
        // Decimal and exponent numbers are one number each.
        {"4000 0.1234 -12.5 1.5E-03 4.0E+03", {0.1234, -12.5, 1.5e-3, 4000}, K::Plain},
        {"4000 .5 -.25 5. +7", {0.5, -0.25, 5, 7}, K::Plain},
        {"4000 0.5 0.10971e-1", {0.5, 0.010971}, K::Plain},
        {"4000 1e-5 2.E+1", {1e-5, 20}, K::Plain},
        // Otherwise the letter keeps its ASDF meaning.
        {"4000 12E5", {12, 55}, K::Sqz},
        {"4000 12E+", {12, 5, 0}, K::Plain},
        {"4000 1E-x", {1, 5, 0}, K::Plain},
        {"4000 E+03", {5, 3}, K::Plain},
        {"4000 1.5e2", {1.5, -52}, K::Sqz},
        // SQZ, DIF and DUP.
        {"4000A1B2c3@", {11, 22, -33, 0}, K::Sqz},
        {"4000AJJ", {1, 2, 3}, K::Dif},
        {"4000AJJS", {1, 2, 3}, K::Dif},
        {"4000A3T", {13, 13}, K::Sqz},
        {"4000 5 V", {5, 5, 5, 5}, K::Plain},
        {"4000AJ1T", {1, 12, 23}, K::Dif},
        {"4000Aj2U%", {1, -11, -23, -35, -35}, K::Dif},
        {"4000J5J", {0, 1}, K::Dif},
        {"4000 T", {0, 0}, K::None},
        {"4000V A", {0, 0, 0, 0, 1}, K::Sqz},
        // A missing value is 0 and leaves the kind as it was.
        {"4000 1 ? 3", {1, 0, 3}, K::Plain},
        {"4000AJ?", {1, 2, 0}, K::Dif},
        {"4000A?T", {1, 0, 0}, K::Sqz},
        // A lone sign reads as 0.
        {"4000 1 - 2", {1, 0, 2}, K::Plain},
        // A NUL byte ends the line.
        {std::string("4000 1 2\0 3", 11), {1, 2}, K::Plain},
        {"4000", {}, K::None},
        {"   4000   ", {}, K::None},
        {"", {}, K::None},
    };
    for (const Case& c : cases) {
        JcampValueKind kind;
        const Values v = line(c.text, &kind);
        CHECK_EQ(v, c.values);
        if (!check::same(v, c.values))
            check::fail(__FILE__, __LINE__, "line " + c.text);
        CHECK_EQ(kind, c.kind);
    }
}

TEST_CASE(abscissaeAreReadWholeAndSetAside)
{
    // The text of each, and its quick reading where it is a plain decimal (NaN where not).
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::tuple<std::string, std::string, double>> cases = {
        {"4400.5A", "4400.5", 4400.5},
        {"  -12.5 1", "-12.5", -12.5},
        {"+3998.25,1", "+3998.25", 3998.25},
        {".5 1", ".5", 0.5},
        {"4.0E+03 1 2", "4.0E+03", none},
        {"1.2.3 4", "1.2.3", none},
        {"A12 3", "A12", none},
        {"-A 3", "-", none},
        {"12345678901234567890 1", "12345678901234567890", none},
        {"  ", "none", -1},
    };
    for (const auto& [text, abscissa, quick] : cases) {
        JcampAbscissa x;
        line(text, nullptr, &x);
        CHECK_EQ(std::string(x.text), abscissa);
        CHECK(std::isnan(quick) ? std::isnan(x.quick) : x.quick == quick);
    }
    CHECK_EQ(line("4.0E+03 1 2"), (Values{1, 2}));
}

TEST_CASE(roughReadingsStayWithinTheirBound)
{
    for (const std::string text : {"4399.9604999605", "4399.6044999560045", "-0.5", "+.5", "5.", "007", "0",
                                   "0.00000000000012345", "9999999999999999999", "-999999999.9999999999",
                                   "0.30000000000000004"}) {
        double exact = 0, rough = 0;
        const char* const end = text.data() + text.size();
        const bool read = jcampnum::parseNumber(text, exact) && jcampnum::parseNumberRoughly(text.data(), end, rough) == end;
        if (!read || !(std::fabs(rough - exact) <= std::ldexp(std::fabs(exact), -51)))
            check::fail(__FILE__, __LINE__, text);
    }
    // Where the plain decimal ends; more than 19 digits read as NaN, no digit at all as nothing.
    const std::vector<std::pair<std::string, std::size_t>> ends = {
        {"12.5e3", 4}, {"1.2.3", 3}, {"7A", 1}, {"-.", 0}, {"", 0}, {"+", 0}, {".", 0}, {"x1", 0},
        {"12345678901234567890,1", 20}};
    for (const auto& [text, length] : ends) {
        double x = 7;
        CHECK_EQ(jcampnum::parseNumberRoughly(text.data(), text.data() + text.size(), x), text.data() + length);
        CHECK(length == 0 ? x == 7 : length < 20 || std::isnan(x));
    }
}

TEST_CASE(tokensOfAnyLengthSaturateInsteadOfOverflowing)
{
    constexpr double big = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    const std::string nines(100, '9');
    CHECK_EQ(line("4000 " + nines), (Values{big}));
    CHECK_EQ(line("4000 -" + nines), (Values{-big}));
    CHECK_EQ(line("4000 I" + nines), (Values{big}));
    CHECK_EQ(line("4000 i" + nines + "J"), (Values{-big, -big + 1}));
    // Sums of differences stay exact and stop at the largest integer.
    CHECK_EQ(line("4000 I000000000000000000R000000000000000000J"), (Values{9e18, big, big}));
    CHECK_EQ(line("4000 A234567890123456J"), (Values{1234567890123456, 1234567890123457}));
    // A decimal token of any length is one number.
    CHECK_EQ(line("4000 0." + std::string(500, '0') + "1e+501"), (Values{1.0}));
    CHECK_EQ(line("4000 1e+999 -1e+999 1e-999"), (Values{HUGE_VAL, -HUGE_VAL, 0.0}));
}

TEST_CASE(repeatCountsNeverWritePastTheLimit)
{
    Values v;
    JcampAbscissa x;
    JcampValueKind kind;
    CHECK_EQ(JcampHeader::decodeLine("4000 1 s99999999999999999999", &x, v, kind, 7), std::size_t(7));
    CHECK_EQ(v, (Values{1, 1, 1, 1, 1, 1, 1}));
    v.clear();
    CHECK_EQ(JcampHeader::decodeLine("4000 AJs999999999999 B", &x, v, kind, 5), std::size_t(5));
    CHECK_EQ(v, (Values{1, 2, 3, 4, 5}));
    v.assign(3, 9.0);
    CHECK_EQ(JcampHeader::decodeLine("4000 T999999999999", &x, v, kind, 6), std::size_t(3));
    CHECK_EQ(v.size(), std::size_t(6));
}

TEST_CASE(checkValuesAreReplacedByTheNextLine)
{
    // A DUP right after a line's check value; a DUP "S" ending every line; a last line that
    // holds only the final check point; a DUP after a SQZ value.
    CHECK_EQ(ordinatesOf(spectrum("4000AJJ\n3998CTJ\n3996D\n")), (Values{1, 2, 3, 3, 4}));
    CHECK_EQ(ordinatesOf(spectrum("4000AJJS\n3996CJJS\n3992E\n", "5")), (Values{1, 2, 3, 4, 5}));
    CHECK_EQ(ordinatesOf(spectrum("4000AJJJ\n3994DJ\n3992E\n")), (Values{1, 2, 3, 4, 5}));
    CHECK_EQ(ordinatesOf(spectrum("4000ATB\n3994C\n", "4")), (Values{1, 1, 2, 3}));
    // Without the final repetition, the last check value is the last point.
    CHECK_EQ(ordinatesOf(spectrum("4000AJJJ\n3994DJ\n")), (Values{1, 2, 3, 4, 5}));
    // An empty line (a comment) or one with only an abscissa has no check value and leaves the
    // previous one waiting for the next line with values.
    CHECK_EQ(ordinatesOf(spectrum("4000AJJ\n$$ note\n3996\n3996CJ\n3994D\n", "4")), (Values{1, 2, 3, 4}));
    // A plain or SQZ line end is no check: every value counts.
    CHECK_EQ(ordinatesOf(spectrum("4000 1 2\n3996 3 4\n3992 5\n")), (Values{1, 2, 3, 4, 5}));
    CHECK_EQ(ordinatesOf(spectrum("4000AB\n3996CD\n3992E\n")), (Values{1, 2, 3, 4, 5}));
    // Check values are compared, not trusted: the next line's value wins.
    CHECK_EQ(ordinatesOf(spectrum("4000AJJ\n3996DJ%\n3992E\n")), (Values{1, 2, 4, 5, 5}));
}

TEST_CASE(yCheckMismatchesAreRecordedWithTheirLineNumbers)
{
    // The data lines of spectrum() start at line 12 of the file.
    JcampFile f;
    CHECK_EQ(decodeText(f, spectrum("4000AJJ\n3998DTJ\n3996D\n")), JCAMP_OK);
    CHECK_EQ(f.headers[0].ordinates, (Values{1, 2, 4, 4, 4}));
    const std::vector<JcampYCheck> checks = f.yCheckMismatches();
    CHECK_EQ(checks.size(), std::size_t(2));
    if (checks.size() == 2) {
        CHECK_EQ(checks[0].line, std::size_t(12));
        CHECK_EQ(checks[0].checkValue, 3.0);
        CHECK_EQ(checks[0].nextValue, 4.0);
        CHECK_EQ(checks[1].line, std::size_t(13));
        CHECK_EQ(checks[1].checkValue, 5.0);
    }
    CHECK_EQ(decodeText(f, spectrum("4000AJJ\n$$\n3998CTJ\n3996D\n")), JCAMP_OK);
    CHECK(f.yCheckMismatches().empty());
}

TEST_CASE(decodingFollowsTheHeaderBeforeTheData)
{
    // Decoding stops after the line that brings the count past NPOINTS.
    CHECK_EQ(ordinatesOf(spectrum("4000 1 2\n3996 3 4\n3992 5 6\n", "3")), (Values{1, 2, 3}));
    CHECK_EQ(ordinatesOf(spectrum("4000 1 2 3 4 5 6 7 8 9\n", "2")), (Values{1, 2}));
    // Fewer values than points: the ordinates end where the values end.
    CHECK_EQ(ordinatesOf(spectrum("4000 1 2\n", "5")), (Values{1, 2}));
    // YFACTOR scales the values; without YFACTOR the factor is 1.
    CHECK_EQ(ordinatesOf(spectrum("4000 1 2 -3\n", "3", "##YFACTOR=0.5\n")), (Values{0.5, 1, -1.5}));
    CHECK_EQ(ordinatesOf("##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n"
                         "1 1 -1 2\n##END=\n"),
             (Values{1, -1, 2}));
    // With nothing after XYDATA's "=", the first continuation line is the table form.
    CHECK_EQ(ordinatesOf("##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=2\n##XYDATA=\n"
                         "(X++(Y..Y))\n1 7 8\n##END=\n"),
             (Values{7, 8}));
    // A second XYDATA record replaces the ordinates of the first.
    CHECK_EQ(ordinatesOf(spectrum("4000 1 2\n##XYDATA=(X++(Y..Y))\n4000 3 4\n", "2")), (Values{3, 4}));
}

TEST_CASE(nPointsAfterTheDataStillFindsTheValues)
{
    JcampFile f;
    CHECK_EQ(decodeText(f, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##XYDATA=(X++(Y..Y))\n"
                           "10 1 2 3\n7 4\n##NPOINTS=3\n##END=\n"),
             JCAMP_OK);
    CHECK_EQ(f.headers[0].nPoints, 3u);
    CHECK_EQ(f.headers[0].ordinates, (Values{1, 2, 3, 4}));
}

TEST_CASE(blocksLargerThanTheReaderHoldsAreRefused)
{
    JcampFile f;
    CHECK_EQ(decodeText(f, spectrum("4000 1\n", std::to_string(JcampMaxPoints + 1ull))), JCAMP_NO_MEMORY);
    CHECK_EQ(decodeText(f, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=4294967295\n##END=\n"),
             JCAMP_NO_MEMORY);
    // A huge repeat count in a block of few points costs nothing.
    CHECK_EQ(decodeText(f, spectrum("4000 1 s99999999999999999999\n3000 T99999999999\n", "6")), JCAMP_OK);
    CHECK_EQ(f.headers[0].ordinates, (Values{1, 1, 1, 1, 1, 1}));
    // Without NPOINTS before the data, a repeat count stops at the reader's bound.
    CHECK_EQ(decodeText(f, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##XYDATA=(X++(Y..Y))\n1 5 s99999999999\n"
                           "##NPOINTS=3\n##END=\n"),
             JCAMP_OK);
    CHECK_EQ(f.headers[0].ordinates.size(), static_cast<std::size_t>(JcampMaxPoints));
}

namespace
{

// What the checks found, in one comparable line: "none", "points 291 of 1976" or "line 13".
std::string damageOf(const std::string& text)
{
    JcampFile f;
    if (decodeText(f, text) != JCAMP_OK)
        return "not decoded";
    const JcampDamage d = f.damage();
    switch (d.kind) {
    case JcampDamage::Kind::None:
        return "none";
    case JcampDamage::Kind::PointCount:
        return "points " + std::to_string(d.points) + " of " + std::to_string(d.expected);
    case JcampDamage::Kind::LineCheck:
        return "line " + std::to_string(d.line);
    }
    return "?";
}

// The text without its data lines from..to (0 is the first data line), or cut after the line
// before from with an end label put back.
std::string withoutDataLines(const std::string& text, std::size_t from, std::size_t to)
{
    const std::size_t data = text.find('\n', text.find("##XYDATA=")) + 1;
    std::size_t begin = data;
    for (std::size_t k = 0; k < from; ++k)
        begin = text.find('\n', begin) + 1;
    std::size_t end = begin;
    for (std::size_t k = from; k <= to; ++k)
        end = text.find('\n', end) + 1;
    return text.substr(0, begin) + text.substr(end);
}
std::string cutAfterDataLines(const std::string& text, std::size_t lines)
{
    std::size_t end = text.find('\n', text.find("##XYDATA=")) + 1;
    for (std::size_t k = 0; k < lines; ++k)
        end = text.find('\n', end) + 1;
    return text.substr(0, end) + "##END=\n";
}

std::string demo(JdxForm form)
{
    std::vector<std::int64_t> y(1976);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 20000 + static_cast<std::int64_t>((13 * i * i + 7 * i) % 997);
    return encodeJcamp(y, 4400, 450, 1e-5, form, "demo");
}

} // namespace

TEST_CASE(wellFormedSpectraPassTheChecks)
{
    for (JdxForm form : {JdxForm::Affn, JdxForm::Sqz, JdxForm::Dif, JdxForm::DifDup})
        CHECK_EQ(damageOf(demo(form)), std::string("none"));
    // Every well-formed fixture, whatever its form; the one with wrong check values fails at the
    // first of them.
    for (const char* name : {"commas.jdx", "ctrl_z.jdx", "dup_after_check.jdx", "dup_after_sqz.jdx",
                             "dup_s_line_end.jdx", "exponent_line_end.jdx", "final_check_line.jdx",
                             "instrument_crlf.jdx", "remark_after_number.jdx", "xydata_blanks.jdx"}) {
        const std::string found = damageOf(readFile(std::string(FIXTURES_DIR) + "/" + name));
        CHECK_EQ(found, std::string("none"));
        if (found != "none")
            check::fail(__FILE__, __LINE__, name);
    }
    CHECK_EQ(damageOf(readFile(std::string(FIXTURES_DIR) + "/ycheck_mismatch.jdx")), std::string("line 12"));
}

TEST_CASE(alteredDataLinesAreFound)
{
    // The data lines of spectrum() start at line 12 of the file; it has 5 points from 4000 down
    // in steps of 2.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Lost lines: fewer points than NPOINTS, in every form.
        {withoutDataLines(demo(JdxForm::DifDup), 100, 102), "points 1946 of 1976"},
        {withoutDataLines(demo(JdxForm::Affn), 100, 100), "points 1966 of 1976"},
        // Cut after 29 data lines, then an end label: a DIF line's check value is one point more.
        {cutAfterDataLines(demo(JdxForm::DifDup), 29), "points 291 of 1976"},
        {cutAfterDataLines(demo(JdxForm::Sqz), 29), "points 290 of 1976"},
        // Bytes lost across a line end, a NUL byte on disk (it ends its line).
        {spectrum("4000 1 4\n3992 5\n"), "points 3 of 5"},
        {spectrum(std::string("4000 1 2\n3996 3") + '\0' + " 4\n3992 5\n"), "points 4 of 5"},
        // More points than NPOINTS, counted also beyond the line where decoding stops.
        {spectrum("4000 1 2\n3996 3 4\n3992 5\n3990 6 7\n"), "points 7 of 5"},
        {spectrum("4000 1 2\n3996 3 4\n3992 5 6\n3988 7 8\n", "3"), "points 8 of 3"},
        {spectrum("4000AJJ\n3996CJJ\n3992EJ\n3990F\n", "3"), "points 6 of 3"},
        // No NPOINTS, or NPOINTS after the data: compared all the same.
        {spectrum("4000 1 2\n", ""), "points 2 of 0"},
        {"##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##XYDATA=(X++(Y..Y))\n10 1 2 3\n7 4\n"
         "##NPOINTS=3\n##END=\n",
         "points 4 of 3"},
        // An NPOINTS record after the data that asks for more points than the one before kept.
        {"##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n10 1 2 3 4\n"
         "##NPOINTS=4\n##END=\n",
         "points 2 of 4"},
        // As many points, but a line that does not start at its point: one lost, another doubled.
        {spectrum("4000 1 2\n4000 1 2\n3992 5\n"), "line 13"},
        {spectrum("4000 1 2\n3996 3 4\n3996 3\n"), "line 14"},
        // The X of a line may be rounded to half a point's spacing, not more.
        {spectrum("4000 1 2\n3997 3 4\n3991 5\n"), "none"},
        {spectrum("4000 1 2\n3995 3 4\n3993 5\n"), "none"},
        {spectrum("4000 1 2\n3994.9 3 4\n3992 5\n"), "line 13"},
        // At the very edge of that, the exact reading of X decides (a quick one would let these
        // two pass).
        {spectrum("4000 1 2\n3997.0000040000004 3 4\n3992 5\n"), "line 13"},
        {spectrum("4000 1 2\n3994.9999959999996 3 4\n3992 5\n"), "line 13"},
        {spectrum("4000 1 2\n3997.000004 3 4\n3992 5\n"), "none"},
        {spectrum("4000 1 2\n? 3 4\n3992 5\n"), "line 13"},
        // X in units of XFACTOR (a header line more: the data start at line 13).
        {spectrum("2000 1 2\n1998 3 4\n1996 5\n", "5", "##XFACTOR=2\n"), "none"},
        {spectrum("4000 1 2\n3996 3 4\n3992 5\n", "5", "##XFACTOR=2\n"), "line 13"},
        // Without the grid before the data there is no abscissa check.
        {spectrum("1 1 2\n1 3 4\n1 5\n", "5", "##FIRSTX=?\n"), "none"},
        // A check value that the next line does not repeat; the earlier of two failing lines.
        {spectrum("4000AJJ\n3996DJJ\n3992F\n"), "line 12"},
        {spectrum("4000AJJ\n3996CJJ\n3990E\n"), "line 14"},
        {spectrum("4000AJJ\n3996CJJ\n3990F\n"), "line 13"},
        {spectrum("4002AJJ\n3996CJJ\n3992F\n"), "line 12"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string found = damageOf(text);
        CHECK_EQ(found, expected);
        if (found != expected)
            check::fail(__FILE__, __LINE__, text.substr(text.find("##XYDATA"), 80));
    }
}
