// Benchmark of the JCAMP-DX reader (not a test): a 1,000,000-point spectrum in DIFDUP form and one in
// AFFN form, each timed as the median of several runs in this process:
//   decode   everything up to the headers (load, records, blocks, headers with XYDATA);
//   export   the whole AsciiExport, text file included: once replacing a text file of other
//            content (written, flushed to disk and renamed), once finding it unchanged (compared);
//   lines    floor: reading the same input line by line (std::getline), run by turns with the
//            decode;
//   format   floor: formatting the same output with std::to_chars and writing it.
// Goals: decode within 3 times the line floor; export within 1.5 times both floors added.

#include "jcamp/asciiexport.h"
#include "jcamp/jcamp.h"
#include "tools/jdxencode/jdxencode.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::size_t Points = 1000000;
constexpr int Runs = 15;

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// run() returns the time it took; runs that time themselves leave out what they do afterwards.
double median(const std::function<double()>& run)
{
    std::vector<double> t;
    for (int k = 0; k < Runs; ++k)
        t.push_back(run());
    return median(t);
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double medianSeconds(const std::function<void()>& run)
{
    return median([&] {
        const auto start = std::chrono::steady_clock::now();
        run();
        return seconds(start);
    });
}

// An absorbance-like trace: slow drift, bands, noise and flat stretches, in units of 1e-4.
std::vector<long> spectrum()
{
    std::mt19937_64 rng(42);
    std::vector<long> y(Points);
    long v = 2000;
    for (std::size_t i = 0; i < Points; ++i) {
        const std::size_t phase = i % 5000;
        if (phase < 1500)
            v += static_cast<long>(rng() % 5) - 2;
        else if (phase < 1600)
            v += phase < 1550 ? 40 : -40;
        else if (rng() % 3 == 0)
            v += static_cast<long>(rng() % 3) - 1;
        y[i] = v;
    }
    return y;
}

volatile std::size_t sink;

void readLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t total = 0;
    while (std::getline(in, line))
        total += line.size();
    sink = total;
}

void formatAndWrite(const std::string& path, const std::vector<double>& x, const std::vector<double>& y)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::exit(1);
    std::vector<char> buffer(1 << 18);
    char* const begin = buffer.data();
    char* p = begin;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (p - begin > static_cast<std::ptrdiff_t>(buffer.size()) - 80) {
            std::fwrite(begin, 1, static_cast<std::size_t>(p - begin), f);
            p = begin;
        }
        p = std::to_chars(p, p + 32, x[i], std::chars_format::general, 6).ptr;
        *p++ = ';';
        p = std::to_chars(p, p + 32, y[i], std::chars_format::general, 6).ptr;
        *p++ = '\n';
    }
    std::fwrite(begin, 1, static_cast<std::size_t>(p - begin), f);
    std::fclose(f);
}

std::size_t fileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<std::size_t>(in.tellg());
}

void bench(const char* name, JdxForm form, const std::vector<long>& y, const std::string& dir)
{
    const std::string jdx = dir + "/" + name + ".jdx", txt = dir + "/" + name + ".txt";
    {
        std::ofstream out(jdx, std::ios::binary);
        out << encodeJcamp(y, 4400, 450, 0.0001, form, name);
    }
    const double mb = static_cast<double>(fileSize(jdx)) / 1e6;

    std::vector<double> xs(Points), ys(Points);
    {
        JcampFile f;
        if (f.decode(jdx) != JCAMP_OK || f.headers[0].ordinates.size() != Points) {
            std::fprintf(stderr, "bench_jcamp: %s does not decode\n", name);
            std::exit(1);
        }
        const JcampHeader& h = f.headers[0];
        for (std::size_t i = 0; i < Points; ++i) {
            xs[i] =
                h.firstX + static_cast<double>(i) * (h.lastX - h.firstX) / static_cast<double>(Points - 1);
            ys[i] = h.ordinates[i];
        }
    }

    // The decode and its floor run by turns, so that both meet the same load of a shared machine.
    // The decode ends with the headers: freeing them afterwards is not part of it.
    std::vector<double> decodes, lineReads;
    for (int k = 0; k < Runs; ++k) {
        {
            JcampFile f;
            const auto start = std::chrono::steady_clock::now();
            if (f.decode(jdx) != JCAMP_OK)
                std::exit(1);
            decodes.push_back(seconds(start));
        }
        const auto start = std::chrono::steady_clock::now();
        readLines(jdx);
        lineReads.push_back(seconds(start));
    }
    const double decode = median(decodes);
    const double lines = median(lineReads);
    // Each replacing run finds a text file of other content in place, as after a new recording.
    const double whole = median([&] {
        {
            std::ofstream old(txt, std::ios::binary | std::ios::trunc);
            old << "0;0\n";
        }
        const auto start = std::chrono::steady_clock::now();
        if (AsciiExport(jdx.c_str(), txt.c_str(), ";") != 0)
            std::exit(1);
        return seconds(start);
    });
    const double unchanged = medianSeconds([&] {
        if (AsciiExport(jdx.c_str(), txt.c_str(), ";") != 0)
            std::exit(1);
    });
    const std::string floorTxt = dir + "/" + name + "-floor.txt";
    const double format = medianSeconds([&] { formatAndWrite(floorTxt, xs, ys); });

    std::printf("%-7s input %6.2f MB, output %6.2f MB, %zu points\n", name, mb,
                static_cast<double>(fileSize(txt)) / 1e6, Points);
    std::printf("  decode        %7.1f ms  %7.0f MB/s  %6.1f Mpoints/s\n", decode * 1e3, mb / decode,
                Points / decode / 1e6);
    std::printf("  AsciiExport   %7.1f ms  %7.0f MB/s  %6.1f Mpoints/s  (text file replaced)\n", whole * 1e3,
                mb / whole, Points / whole / 1e6);
    std::printf("  AsciiExport   %7.1f ms  %7.0f MB/s  %6.1f Mpoints/s  (text file already up to date)\n",
                unchanged * 1e3, mb / unchanged, Points / unchanged / 1e6);
    std::printf("  floor lines   %7.1f ms  %7.0f MB/s\n", lines * 1e3, mb / lines);
    std::printf("  floor format  %7.1f ms\n", format * 1e3);
    std::printf("  decode / lines              %5.2f  (goal <= 3)    %s\n", decode / lines,
                decode / lines <= 3 ? "met" : "NOT MET");
    std::printf("  AsciiExport / (lines+format) %5.2f  (goal <= 1.5)  %s\n", whole / (lines + format),
                whole / (lines + format) <= 1.5 ? "met" : "NOT MET");
    for (const std::string& f : {jdx, txt, floorTxt})
        std::remove(f.c_str());
}

} // namespace

int main()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-jcamp-XXXXXX";
    if (!::mkdtemp(dir.data())) {
        std::perror("bench_jcamp");
        return 1;
    }
    std::printf("medians of %d runs\n", Runs);
    const std::vector<long> y = spectrum();
    bench("DIFDUP", JdxForm::DifDup, y, dir);
    bench("AFFN", JdxForm::Affn, y, dir);
    ::rmdir(dir.c_str());
    return 0;
}
