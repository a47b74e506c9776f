// SPDX-License-Identifier: GPL-3.0-or-later
// The two-column text file, AsciiExport's status codes and the atomic replacement of the text.

#include "check.h"
#include "jcamp/asciiexport.h"
#include "jcamp/numbers.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

using namespace testutil;

namespace
{

// Runs JCAMP-DX texts through AsciiExport in scratch folders and checks the text written, the
// status returned and what becomes of files already in place. Most tests build their input with
// spectrum or encodeJcamp and pass it through convert, or call AsciiExport directly when the old
// output file matters. Expected numbers come from g, and one test compares the number formatter
// with it directly. splitLines marks a last line that lacks its line feed, so such a line cannot
// match an expected one. The later tests date files back to tell a rewrite from a file left alone,
// and run conversions in parallel.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t b = 0;
    while (b < text.size()) {
        const std::size_t e = text.find('\n', b);
        if (e == std::string::npos) {
            out.push_back(text.substr(b) + "<no line end>");
            break;
        }
        out.push_back(text.substr(b, e - b));
        b = e + 1;
    }
    return out;
}

// Converts a JCAMP-DX text held in memory through files in dir; returns the status and the text.
std::pair<int, std::string> convert(const ScratchDir& dir, const std::string& jdx, const char* sep = ";")
{
    writeFile(dir.file("in.jdx"), jdx);
    std::error_code ec;
    // Without this, a conversion that fails would hand back the text of an earlier call in the
    // same folder. The error code overload keeps a failed removal from throwing.
    std::filesystem::remove(fsPath(dir.file("out.txt")), ec);
    const int st = AsciiExport(dir.file("in.jdx").c_str(), dir.file("out.txt").c_str(), sep);
    return {st, readFile(dir.file("out.txt"))};
}

} // namespace

TEST_CASE(anInstrumentSpectrumGivesOneLinePerPointFromHighToLow)
{
    ScratchDir dir;
    std::vector<std::int64_t> y(1976);
    std::mt19937 rng(7);
    // Ordinates lie between 19900 and 20099, with 9000 added on the first 20 points of each 300,
    // so the difference form meets both small steps and sudden jumps.
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 20000 + static_cast<std::int64_t>(rng() % 200) - 100 + (i % 300 < 20 ? 9000 : 0);
    const auto [st, text] = convert(dir, encodeJcamp(y, 4400, 450, 0.0001, JdxForm::DifDup, "10 %"));
    CHECK_EQ(st, 0);
    const std::vector<std::string> lines = splitLines(text);
    CHECK_EQ(lines.size(), std::size_t(1976));
    // Both sizes bound the loop because a failed size check above does not end the test. It stops
    // at the first wrong line, as one early slip could repeat in all 1976.
    for (std::size_t i = 0; i < lines.size() && i < y.size(); ++i) {
        const std::string expected = std::to_string(4400 - 2 * static_cast<int>(i)) + ";" + g(y[i] * 0.0001);
        if (lines[i] != expected) {
            CHECK_EQ(lines[i], expected);
            break;
        }
    }
}

TEST_CASE(numbersAreWrittenLikePrintfG)
{
    // Plain decimal ordinates with YFACTOR 1 are the parsed doubles themselves.
    std::mt19937_64 rng(11);
    std::vector<double> values = {0,      -0.5,          1,           0.0001,  0.00001, 0.000123456789,
                                  123456, 1234567,       999999,      9999995, 0.5,     -2.5e-7,
                                  1e100,  -1.23456e-300, 4400.123456, 3.4e38,  1e-5,    0.1};
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int k = 0; k < 300; ++k)
        values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    std::string data;
    char buf[64];
    for (double v : values) {
        // Seventeen significant digits are enough to read back the same double, so the expected
        // text can be made from values[i] itself. The leading 1 is the line's abscissa, which does
        // not reach the output.
        std::snprintf(buf, sizeof buf, "1 %.17g\n", v);
        data += buf;
    }
    ScratchDir dir;
    const auto [st, text] = convert(dir, spectrum(data, std::to_string(values.size())));
    CHECK_EQ(st, 0);
    const std::vector<std::string> lines = splitLines(text);
    CHECK_EQ(lines.size(), values.size());
    // The number of intervals, one less than the number of points. With 318 values the second
    // abscissa is 4000 - 8 / 317 = 3999.9748, written as 3999.97.
    const double steps = static_cast<double>(values.size() - 1);
    for (std::size_t i = 0; i < lines.size() && i < values.size(); ++i)
        CHECK_EQ(lines[i], g(4000 + static_cast<double>(i) * (3992.0 - 4000.0) / steps) + ";" + g(values[i]));
}

TEST_CASE(theNumberFormatterIsPrintfG)
{
    // Values around the places where six-digit output changes. 0.0001 is still written plainly
    // while 0.0000999999 becomes 9.99999e-05, and 999999.4 stays 999999 while 999999.6 rounds up
    // to 1e+06. 123456.5 and 123457.5 are exact ties, which rounding to even turns into 123456 and
    // 123458.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  4400,
                                  450,
                                  4399.96,
                                  0.0001,
                                  0.0000999999,
                                  9.999995e-5,
                                  9.9999949e-5,
                                  999999,
                                  999999.4,
                                  999999.5,
                                  999999.6,
                                  99999.95,
                                  99999.949,
                                  123456.5,
                                  123457.5,
                                  1234565,
                                  1234575,
                                  0.5,
                                  2.5e-7,
                                  1e22,
                                  1e23,
                                  1e-22,
                                  1e-23,
                                  3.4e38,
                                  1.7976931348623157e308,
                                  4.9e-324,
                                  2.2250738585072014e-308,
                                  0.30000000000000004};
    // Every six-digit significand, with as many trailing zeros to drop as it has.
    for (int n = 100000; n <= 999999; ++n)
        values.push_back(n / 1000.0);
    std::mt19937_64 rng(5);
    for (int k = 0; k < 100000; ++k) {
        // Any bit pattern: every magnitude, subnormals, infinities and NaNs.
        const std::uint64_t bits = rng();
        double v;
        // Copying the bytes is the defined way to view an integer as a double; a pointer cast
        // would break the aliasing rules.
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        // Seven-digit decimals, halfway between two six-digit ones or close to it.
        const double decimal =
            static_cast<double>(1000000 + rng() % 9000000) * std::pow(10.0, int(rng() % 30) - 15);
        values.push_back(decimal);
        // The nearest doubles below and above the decimal, which must round to their own side when
        // the decimal is a tie. The decimals stay below about 1e21, so stepping towards 1e300 is
        // always a step up.
        values.push_back(std::nextafter(decimal, 0.0));
        values.push_back(std::nextafter(decimal, 1e300));
        // Float ordinates widened to double, as the reader holds them.
        values.push_back(static_cast<float>(static_cast<double>(rng() % 2000000) * 1e-4 - 100));
    }
    int mismatches = 0;
    for (double v : values) {
        // The string is bounded by what formatGeneral6 returns, so the buffer needs no terminating
        // NUL.
        char buf[jcampnum::General6MaxLength];
        const std::string got(buf, jcampnum::formatGeneral6(buf, v));
        char ref[64];
        // Infinities and NaNs are compared with std::to_chars instead, because the C standard lets
        // printf spell a NaN in more than one way.
        const std::string expected =
            std::isfinite(v)
                ? g(v)
                : std::string(ref,
                              std::to_chars(ref, ref + sizeof ref, v, std::chars_format::general, 6).ptr);
        // The counter rises only on a mismatch, and the first five are printed. The check after
        // the loop still fails for any number of them, without flooding the output from some 1.4
        // million values.
        if (got != expected && ++mismatches <= 5)
            CHECK_EQ(got, expected);
    }
    CHECK_EQ(mismatches, 0);
}

TEST_CASE(theTextFollowsTheHeaders)
{
    // NPOINTS sets the number of lines and FIRSTX and LASTX set the abscissas: 10 to 30 in 3
    // points gives 10, 20, 30. The abscissas inside the data lines do not show in the text, and
    // values beyond NPOINTS are dropped, as the 10 in the case with NPOINTS after the data.
    ScratchDir dir;
    // An abscissa with four integer digits keeps at most two decimals; nPoints 1 writes FIRSTX.
    CHECK_EQ(convert(dir, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##FIRSTX=4400.123456\n##LASTX=450\n"
                          "##NPOINTS=1\n##XYDATA=(X++(Y..Y))\n4400 5\n##END=\n")
                 .second,
             std::string("4400.12;5\n"));
    // No NPOINTS, or NPOINTS 0: an empty text file.
    CHECK_EQ(convert(dir, spectrum("4000 1 2\n", "")), (std::pair<int, std::string>{0, ""}));
    CHECK_EQ(convert(dir, spectrum("4000 1 2\n", "0")), (std::pair<int, std::string>{0, ""}));
    // No XYDATA: zeros; fewer values than points: zeros after them.
    CHECK_EQ(convert(dir, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##FIRSTX=10\n##LASTX=30\n##NPOINTS=3\n"
                          "##END=\n")
                 .second,
             std::string("10;0\n20;0\n30;0\n"));
    CHECK_EQ(convert(dir, spectrum("4000 7\n")).second,
             std::string("4000;7\n3998;0\n3996;0\n3994;0\n3992;0\n"));
    // NPOINTS after the data still uses the values.
    CHECK_EQ(convert(dir, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##FIRSTX=1\n##LASTX=2\n"
                          "##XYDATA=(X++(Y..Y))\n1 8 9 10\n##NPOINTS=2\n##END=\n")
                 .second,
             std::string("1;8\n2;9\n"));
    // Unset FIRSTX and LASTX are written as they are.
    CHECK_EQ(convert(dir, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=2\n##END=\n").second,
             std::string("3.4e+38;0\n3.4e+38;0\n"));
    // Any separator.
    CHECK_EQ(convert(dir, spectrum("4000 1 2 3 4 5\n"), "\t").second,
             std::string("4000\t1\n3998\t2\n3996\t3\n3994\t4\n3992\t5\n"));
}

TEST_CASE(everyDataBlockIsAColumn)
{
    ScratchDir dir;
    // Block a supplies the abscissas and the four lines. Block b has NPOINTS=2, so its values 7
    // and 8 are left out and zeros follow 5 * 10 and 6 * 10. Block c has six values, of which four
    // fit. The link block gives no column.
    const std::string twoBlocks = "##TITLE=link\n##DATATYPE=LINK\n"
                                  "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##FIRSTX=10\n##LASTX=13\n"
                                  "##NPOINTS=4\n##XYDATA=(X++(Y..Y))\n10 1 2 3 4\n##END=\n"
                                  "##TITLE=b\n##DATATYPE=RAMAN SPECTRUM\n##YFACTOR=10\n##NPOINTS=2\n"
                                  "##XYDATA=(X++(Y..Y))\n0 5 6 7 8\n##END=\n"
                                  "##TITLE=c\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=6\n"
                                  "##XYDATA=(X++(Y..Y))\n0 9 9 9 9 9 9\n##END=\n##END=\n";
    CHECK_EQ(convert(dir, twoBlocks, ";").second, std::string("10;1;50;9\n11;2;60;9\n12;3;0;9\n13;4;0;9\n"));
}

TEST_CASE(statusCodesLeaveTheOldTextFileAlone)
{
    ScratchDir dir;
    const std::string txt = dir.file("old.txt");
    const std::string good = dir.file("good.jdx");
    writeFile(good, spectrum("4000 1 2 3 4 5\n"));
    // Puts the old content back before each conversion, so each check of txt speaks for the call
    // just made and not for an earlier one.
    const auto run = [&](const std::string& input, const std::string& output) {
        writeFile(txt, "old content\n");
        return AsciiExport(input.c_str(), output.c_str(), ";");
    };

    CHECK_EQ(run(good, txt), 0);
    CHECK_EQ(readFile(txt), std::string("4000;1\n3998;2\n3996;3\n3994;4\n3992;5\n"));

    // Status 2 stands for an input that cannot be read, whether it is missing or is a folder.
    CHECK_EQ(run(dir.file("missing.jdx"), txt), 2);
    CHECK_EQ(readFile(txt), std::string("old content\n"));
    CHECK_EQ(run(dir.path(), txt), 2);
    CHECK_EQ(readFile(txt), std::string("old content\n"));

    // Status 4 covers both a text that does not begin with a title record and one without a block
    // of a data type that can be exported. Status 1 comes from a point count one above the limit;
    // the 1ull keeps that sum from wrapping in 32 bits.
    const std::vector<std::pair<std::string, int>> bad = {
        {"", 4},
        {"no title\n##TITLE=a\n", 4},
        {"##TITLE=only a link\n##DATATYPE=LINK\n##END=\n", 4},
        {"##TITLE=unknown type\n##DATATYPE=UV SPECTRUM\n##NPOINTS=3\n##END=\n", 4},
        {spectrum("4000 1\n", std::to_string(JcampMaxPoints + 1ull)), 1},
    };
    for (const auto& [content, status] : bad) {
        writeFile(dir.file("bad.jdx"), content);
        CHECK_EQ(run(dir.file("bad.jdx"), txt), status);
        CHECK_EQ(readFile(txt), std::string("old content\n"));
    }

    // Output that cannot be written: a missing folder, or a folder in the file's place.
    CHECK_EQ(run(good, dir.file("no/such/folder.txt")), 3);
    std::filesystem::create_directory(fsPath(dir.file("taken.txt")));
    // A file inside makes the folder non-empty, so an export that cleared the folder away to take
    // its name would be noticed.
    writeFile(dir.file("taken.txt/inside"), "kept");
    CHECK_EQ(run(good, dir.file("taken.txt")), 3);
    CHECK_EQ(readFile(dir.file("taken.txt/inside")), std::string("kept"));
    // Null paths give the same codes as paths that cannot be used: 3 for the output, 2 for the
    // input.
    CHECK_EQ(AsciiExport(good.c_str(), nullptr, ";"), 3);
    CHECK_EQ(AsciiExport(nullptr, txt.c_str(), ";"), 2);

    // No temporary file is left behind, after success or failure.
    std::vector<std::string> names = listFolder(dir.path());
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    CHECK_EQ(names, (std::vector<std::string>{"bad.jdx", "good.jdx", "old.txt", "taken.txt"}));
}

namespace
{

// Dates a file back by a year, so that a rewrite shows in its date; the date it then has.
std::filesystem::file_time_type backdate(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p = fsPath(path);
    std::filesystem::last_write_time(
        p, std::filesystem::last_write_time(p, ec) - std::chrono::hours(24 * 365), ec);
    // Read back from the file instead of returning the computed time, because a file system may
    // store times more coarsely than the clock type holds them.
    return std::filesystem::last_write_time(p, ec);
}

std::filesystem::file_time_type dateOf(const std::string& path)
{
    std::error_code ec;
    // On an error this overload returns file_time_type::min() instead of throwing, so a file that
    // has vanished shows up as a changed date.
    return std::filesystem::last_write_time(fsPath(path), ec);
}

} // namespace

TEST_CASE(aTextFileThatAlreadyHoldsTheTextIsNotRewritten)
{
    ScratchDir dir;
    // Large enough for the file to be read in several pieces.
    std::vector<std::int64_t> y(60000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<std::int64_t>((i * 7919) % 20000);
    const std::string jdx = dir.file("in.jdx"), txt = dir.file("out.txt");
    writeFile(jdx, encodeJcamp(y, 60000, 1, 0.0001, JdxForm::DifDup, "big"));
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    const std::string text = readFile(txt);
    CHECK(text.size() > 8 * 65536); // many pieces
    // Dating back is what makes the check reliable: a rewrite straight after the first export
    // could otherwise carry the same date within the file system's resolution.
    const auto before = backdate(txt);
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    CHECK(dateOf(txt) == before);
    CHECK_EQ(readFile(txt), text);
    // Just the input and the output remain, so the comparison leaves no temporary file either.
    CHECK_EQ(listFolder(dir.path()).size(), std::size_t(2));
}

TEST_CASE(aTextFileThatDiffersAnywhereIsReplacedWhole)
{
    ScratchDir dir;
    std::vector<std::int64_t> y(60000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<std::int64_t>((i * 104729) % 30000) - 5000;
    const std::string jdx = dir.file("in.jdx"), txt = dir.file("out.txt"), ref = dir.file("ref.txt");
    writeFile(jdx, encodeJcamp(y, 60000, 1, 0.0001, JdxForm::DifDup, "big"));
    CHECK_EQ(AsciiExport(jdx.c_str(), ref.c_str(), ";"), 0);
    const std::string text = readFile(ref);
    CHECK(text.size() > 8 * 65536); // many pieces

    // What the old file holds: the text changed at its start, in the middle, in its last byte,
    // cut short, with more after it, or nothing at all.
    auto changedAt = [&text](std::size_t at) {
        // Swaps one byte for a digit it did not hold and keeps the length, so comparing file sizes
        // alone would miss the change.
        std::string s = text;
        s[at] = s[at] == '7' ? '8' : '7';
        return s;
    };
    // The text ends in a line feed, so size() - 2 is its last digit. The "more after" case starts
    // with the complete new text, so it is caught only if the end of the old file is checked too.
    const std::vector<std::pair<const char*, std::string>> olds = {
        {"first byte", changedAt(0)},
        {"middle", changedAt(text.size() / 2)},
        {"last digit", changedAt(text.size() - 2)},
        {"cut short", text.substr(0, text.size() - 1)},
        {"cut in the middle", text.substr(0, text.size() / 2)},
        {"more after", text + "4;1\n"},
        {"empty", ""},
    };
    for (const auto& [name, old] : olds) {
        writeFile(txt, old);
        const auto before = backdate(txt);
        CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
        // The two strings here never match, so this reports a failure that names the case instead
        // of printing more than half a megabyte of text.
        if (readFile(txt) != text)
            CHECK_EQ(std::string(name), std::string("replaced with the new text"));
        CHECK(dateOf(txt) != before);
    }
    std::vector<std::string> names = listFolder(dir.path());
    std::sort(names.begin(), names.end());
    CHECK_EQ(names, (std::vector<std::string>{"in.jdx", "out.txt", "ref.txt"}));
}

TEST_CASE(conversionsRunOnSeveralThreadsAtOnce)
{
    ScratchDir dir;
    constexpr int threads = 6;
    std::vector<std::string> expected(threads);
    for (int t = 0; t < threads; ++t) {
        // Length, first abscissa and ordinates all depend on t, so state shared between
        // conversions would show as a wrong text. Threads 4 and 5 use the same forms as 0 and 1.
        std::vector<std::int64_t> y(500 + 37 * t);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<std::int64_t>((i * (t + 3)) % 97) - 40;
        const JdxForm form = static_cast<JdxForm>(t % 4);
        writeFile(dir.file("s" + std::to_string(t) + ".jdx"), encodeJcamp(y, 1000 + t, 10, 0.01, form, "t"));
        const std::string out = dir.file("ref" + std::to_string(t) + ".txt");
        CHECK_EQ(AsciiExport(dir.file("s" + std::to_string(t) + ".jdx").c_str(), out.c_str(), ";"), 0);
        expected[t] = readFile(out);
    }
    // Each thread counts in its own element, so no lock is needed, and the check macros are used
    // on the main thread alone.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        pool.emplace_back([&, t] {
            const std::string in = dir.file("s" + std::to_string(t) + ".jdx");
            const std::string out = dir.file("t" + std::to_string(t) + ".txt");
            // The first round creates the output file, and the later ones meet a file that already
            // holds the text, so both paths run in parallel.
            for (int k = 0; k < 20; ++k)
                if (AsciiExport(in.c_str(), out.c_str(), ";") != 0 || readFile(out) != expected[t])
                    ++mismatches[t];
        });
    }
    // Joining must come before mismatches is read, and destroying a thread that is still joinable
    // would end the program.
    for (std::thread& th : pool)
        th.join();
    CHECK_EQ(mismatches, std::vector<int>(threads, 0));
}
