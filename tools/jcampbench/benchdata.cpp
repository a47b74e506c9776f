// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/jcampbench/benchdata.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

std::vector<long> benchOrdinates(std::size_t points)
{
    // The fixed seed and plain remainders, instead of a standard distribution whose results vary
    // between libraries, keep the trace reproducible.
    std::mt19937_64 rng(42);
    std::vector<long> y(points);
    long v = 2000;
    for (std::size_t i = 0; i < points; ++i) {
        // In each 5000-point period, 1500 noisy steps of -2 to 2 precede a band of 50 rises and 50
        // falls of 40, which peaks 2000 up and returns to its starting level. The rest is mostly
        // flat: about 2 steps in 9 are nonzero.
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

std::string benchJcamp(std::size_t points, JdxForm form, const std::string& title)
{
    return encodeJcamp(benchOrdinates(points), 4400, 450, 0.0001, form, title);
}

bool writeBenchFile(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered data may fail to reach the disk only at closing, so this result counts too.
    const bool closed = f && std::fclose(f) == 0;
    if (!ok || !closed)
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return ok && closed;
}

std::size_t benchFileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

std::string makeBenchFolder(const char* prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the X's inside dir itself, which then holds the real name.
    if (!::mkdtemp(dir.data())) {
        std::perror(prefix);
        return std::string();
    }
    return dir;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Sorted 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
