// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the JCAMP-DX reader in this process (not a test): a 1,000,000-point spectrum in
// DIFDUP form and one in AFFN form. Every measurement below runs once per round, all of them by
// turns, so that each meets the same load of a shared machine; the figures are medians.
//   decode        everything up to the headers (load, records, blocks, headers with XYDATA);
//   AsciiExport   the whole conversion, text file included: once replacing a text file of other
//                 content (written, flushed to disk and renamed), once finding it unchanged;
// and the floors, the least that any reader of the same file has to do:
//   lines         reading the file with read() in 64 KiB pieces and finding its line feeds (memchr);
//   format        the same text, its digits already known, written out as integers with the point
//                 put in, into a 64 KiB piece reused (checked once to be the same bytes);
//   write         the same bytes written to a new file (64 KiB pieces) and flushed to disk.
// The ratios say how far the reader stands above the floors; they are no budget.

#include "jcamp/asciiexport.h"
#include "jcamp/jcamp.h"
#include "tools/jcampbench/benchdata.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
constexpr std::size_t Points = 1000000;
constexpr int Rounds = 15;
constexpr std::size_t Piece = std::size_t(1) << 16;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_jcamp: %s\n", what.c_str());
    std::exit(1);
}

volatile std::size_t sink;

std::size_t readLines(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open " + path);
    static char piece[Piece];
    std::size_t lines = 0;
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const char* p = piece;
        const char* const end = piece + got;
        while (const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(feed) + 1;
        }
    }
    ::close(fd);
    return lines;
}

std::string readFile(const std::string& path)
{
    std::string text(benchFileSize(path), '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(text.data(), 1, text.size(), f) != text.size())
        fail("cannot read " + path);
    std::fclose(f);
    return text;
}

// One number of the text as printed: its digits without the point as an integer, and how many of
// them follow the point ("-0.0012" is 12, 4 decimals, negative).
struct Fixed {
    std::uint32_t digits = 0;
    std::uint8_t decimals = 0;
    bool negative = false;
};

// The numbers of every line of the exported text, two per line.
std::vector<Fixed> numbersOf(const std::string& text)
{
    std::vector<Fixed> numbers;
    numbers.reserve(2 * Points);
    Fixed f;
    bool afterPoint = false;
    for (const char c : text) {
        if (c == ';' || c == '\n') {
            numbers.push_back(f);
            f = Fixed();
            afterPoint = false;
        } else if (c == '-') {
            f.negative = true;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9' && f.digits < 100000000) {
            f.digits = f.digits * 10 + static_cast<std::uint32_t>(c - '0');
            f.decimals += afterPoint;
        } else {
            fail(std::string("the format floor does not write '") + c + "'");
        }
    }
    return numbers;
}

// Two digits at a time, from the right; the whole number is copied in one fixed-size piece (the
// room at p holds it).
char* putFixed(char* p, const Fixed& f)
{
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char text[32];
    char* const end = text + 16;
    char* q = end;
    std::uint32_t n = f.digits;
    int decimals = f.decimals;
    for (; decimals >= 2; decimals -= 2, n /= 100)
        std::memcpy(q -= 2, pairs + 2 * (n % 100), 2);
    if (decimals) {
        *--q = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (f.decimals)
        *--q = '.';
    for (; n >= 100; n /= 100)
        std::memcpy(q -= 2, pairs + 2 * (n % 100), 2);
    if (n >= 10)
        std::memcpy(q -= 2, pairs + 2 * n, 2);
    else
        *--q = static_cast<char>('0' + n);
    if (f.negative)
        *--q = '-';
    std::memcpy(p, q, 16);
    return p + (end - q);
}

// The format floor: hands each full piece to put(data, size).
template <typename Put> void formatFixed(const std::vector<Fixed>& numbers, Put&& put)
{
    static char piece[Piece];
    char* p = piece;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        if (p - piece > static_cast<std::ptrdiff_t>(Piece) - 64) {
            put(piece, static_cast<std::size_t>(p - piece));
            p = piece;
        }
        p = putFixed(p, numbers[i]);
        *p++ = ';';
        p = putFixed(p, numbers[i + 1]);
        *p++ = '\n';
    }
    put(piece, static_cast<std::size_t>(p - piece));
}

void writeAndFlush(const std::string& path, const std::string& text)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail("cannot remove " + path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail("cannot create " + path);
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t w = ::write(fd, text.data() + at, std::min(Piece, text.size() - at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            fail("cannot write " + path);
        at += static_cast<std::size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        fail("cannot flush " + path);
}

template <typename Run> double timed(Run&& run)
{
    const auto start = Clock::now();
    run();
    return secondsSince(start);
}

void bench(const char* name, JdxForm form, const std::string& dir)
{
    const std::string jdx = dir + "/" + name + ".jdx", txt = dir + "/" + name + ".txt";
    const std::string floorTxt = dir + "/" + name + "-floor.txt";
    if (!writeBenchFile(jdx, benchJcamp(Points, form, name)))
        std::exit(1);
    if (AsciiExport(jdx.c_str(), txt.c_str(), ";") != 0)
        fail(std::string(name) + " does not convert");
    const std::string text = readFile(txt);
    const std::vector<Fixed> numbers = numbersOf(text);
    if (numbers.size() != 2 * Points)
        fail(std::string(name) + ": " + std::to_string(numbers.size()) + " numbers in the text");
    std::string floorText;
    formatFixed(numbers, [&](const char* data, std::size_t size) { floorText.append(data, size); });
    if (floorText != text)
        fail("the format floor does not write the same text");

    std::vector<double> decodes, exports, unchanged, lines, formats, writes;
    for (int r = 0; r < Rounds; ++r) {
        {
            JcampFile f;
            decodes.push_back(timed([&] {
                if (f.decode(jdx) != JCAMP_OK)
                    fail("decode");
            })); // freeing the headers afterwards is not part of it
        }
        lines.push_back(timed([&] { sink = readLines(jdx); }));
        if (!writeBenchFile(txt, "0;0\n")) // other content, as after a new recording
            std::exit(1);
        exports.push_back(timed([&] {
            if (AsciiExport(jdx.c_str(), txt.c_str(), ";") != 0)
                fail("AsciiExport");
        }));
        unchanged.push_back(timed([&] {
            if (AsciiExport(jdx.c_str(), txt.c_str(), ";") != 0)
                fail("AsciiExport");
        }));
        formats.push_back(timed([&] {
            std::size_t total = 0;
            formatFixed(numbers, [&](const char*, std::size_t size) { total += size; });
            sink = total;
        }));
        writes.push_back(timed([&] { writeAndFlush(floorTxt, text); }));
    }
    const double decode = median(decodes), whole = median(exports), same = median(unchanged);
    const double lineFloor = median(lines), formatFloor = median(formats), writeFloor = median(writes);
    const double floors = lineFloor + formatFloor + writeFloor;
    const double mb = static_cast<double>(benchFileSize(jdx)) / 1e6;

    std::printf("%-6s  %6.2f MB of JCAMP-DX -> %6.2f MB of text, %zu points\n", name, mb,
                static_cast<double>(text.size()) / 1e6, Points);
    std::printf("    decode                         %7.1f ms  %5.0f MB/s  %5.1f x the lines floor\n",
                decode * 1e3, mb / decode, decode / lineFloor);
    std::printf("    AsciiExport, file replaced     %7.1f ms  %5.0f MB/s  %5.1f x the three floors\n",
                whole * 1e3, mb / whole, whole / floors);
    std::printf("    AsciiExport, file up to date   %7.1f ms  %5.0f MB/s\n", same * 1e3, mb / same);
    std::printf("    floor: lines (read + memchr)   %7.1f ms  %5.0f MB/s\n", lineFloor * 1e3, mb / lineFloor);
    std::printf("    floor: format (integers)       %7.1f ms\n", formatFloor * 1e3);
    std::printf("    floor: write + fsync           %7.1f ms\n", writeFloor * 1e3);
    for (const std::string& f : {jdx, txt, floorTxt})
        std::remove(f.c_str());
}

} // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known, through a pipe too
    const std::string dir = makeBenchFolder("bench-jcamp");
    if (dir.empty())
        return 1;
    std::printf("The JCAMP-DX reader in process: medians of %d rounds, every measurement once a round\n",
                Rounds);
    bench("DIFDUP", JdxForm::DifDup, dir);
    bench("AFFN", JdxForm::Affn, dir);
    ::rmdir(dir.c_str());
    return 0;
}
