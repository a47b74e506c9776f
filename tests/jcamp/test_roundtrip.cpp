// SPDX-License-Identifier: GPL-3.0-or-later
// The same random spectra written by jdxencode in AFFN, SQZ, DIF and DIFDUP form must decode to
// identical values, and to the same text file.

#include "check.h"
#include "jcamp/asciiexport.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"

#include <random>

using namespace testutil;

namespace
{

// Encodes seeded random integer spectra in four forms and requires them all to give the same
// result. One test decodes the encoded text in memory and compares the ordinates with integer
// times factor; the other sends it through AsciiExport and compares the written files. The seeds
// are fixed, so a failing case comes back on the next run.
constexpr JdxForm forms[] = {JdxForm::Affn, JdxForm::Sqz, JdxForm::Dif, JdxForm::DifDup};

// Random spectra of several shapes: smooth walks (small differences), plateaus (long repeats),
// wild values (large differences) and values near the exact range of doubles.
std::vector<std::int64_t> randomSpectrum(std::mt19937_64& rng, std::size_t n, int shape)
{
    std::vector<std::int64_t> y(n);
    std::int64_t v = static_cast<std::int64_t>(rng() % 20001) - 10000;
    for (std::size_t i = 0; i < n; ++i) {
        switch (shape) {
        case 0:
            v += static_cast<std::int64_t>(rng() % 41) - 20;
            break;
        case 1:
            if (rng() % 8 == 0)
                v += static_cast<std::int64_t>(rng() % 7) - 3;
            break;
        case 2:
            v = static_cast<std::int64_t>(rng() % 2000000001) - 1000000000;
            break;
        default:
            // Gives -2^52 to 2^52 - 1, so two neighbours differ by less than 2^53, and both the
            // values and their differences stay exact in a double.
            v = static_cast<std::int64_t>(rng() % (1ull << 53)) - (std::int64_t(1) << 52);
            break;
        }
        y[i] = v;
    }
    return y;
}

} // namespace

TEST_CASE(everyFormDecodesToTheSameValues)
{
    std::mt19937_64 rng(20240611);
    const std::size_t sizes[] = {1, 2, 3, 10, 11, 97, 1976, 4000};
    const int perLine[] = {1, 5, 10, 80};
    const double factors[] = {1, 0.0001, 0.5, 2.5e-7};
    int round = 0;
    for (std::size_t n : sizes) {
        for (int shape = 0; shape < 4; ++shape, ++round) {
            const std::vector<std::int64_t> y = randomSpectrum(rng, n, shape);
            // Each size runs four shapes, so round % 4 equals shape and round / 4 is the index of
            // the size: shape 1 goes with factor 0.0001 throughout, and n = 97 (index 5) is
            // written 5 values per line.
            const double factor = factors[round % 4];
            const int valuesPerLine = perLine[(round / 4) % 4];
            for (JdxForm form : forms) {
                JcampFile f;
                const std::string text = encodeJcamp(y, 4400, 450, factor, form, "random", valuesPerLine);
                const JcampStatus st = decodeText(f, text);
                CHECK_EQ(st, JCAMP_OK);
                // A failed decode may leave no header, so headers[0] must not be reached.
                if (st != JCAMP_OK)
                    continue;
                const JcampHeader& h = f.headers[0];
                CHECK_EQ(h.nPoints, static_cast<std::uint32_t>(n));
                std::vector<double> expected(n);
                for (std::size_t i = 0; i < n; ++i)
                    expected[i] = static_cast<double>(y[i]) * factor;
                // A difference is reported as one line naming the case instead of up to 4000
                // values.
                if (!check::same(h.ordinates, expected)) {
                    CHECK_EQ(h.ordinates.size(), expected.size());
                    check::fail(__FILE__, __LINE__,
                                "form " + std::to_string(static_cast<int>(form)) + ", " + std::to_string(n) +
                                    " points, shape " + std::to_string(shape) + ", " +
                                    std::to_string(valuesPerLine) + " per line");
                }
                CHECK(f.yCheckMismatches().empty());
            }
        }
    }
}

TEST_CASE(everyFormGivesTheSameTextFile)
{
    ScratchDir dir;
    std::mt19937_64 rng(99);
    for (int shape = 0; shape < 4; ++shape) {
        const std::vector<std::int64_t> y = randomSpectrum(rng, 1976, shape);
        std::string first;
        for (JdxForm form : forms) {
            writeFile(dir.file("s.jdx"), encodeJcamp(y, 4400, 450, 0.001, form, "s"));
            CHECK_EQ(AsciiExport(dir.file("s.jdx").c_str(), dir.file("s.txt").c_str(), ";"), 0);
            const std::string text = readFile(dir.file("s.txt"));
            if (form == JdxForm::Affn) {
                // Affn stands first in forms, so this text is set before the other forms are
                // compared with it; keep that order.
                first = text;
                std::string expected;
                // 1976 points from 4400 to 450 lie 3950 / 1975 = 2 apart, so integer arithmetic
                // gives the exact abscissas.
                for (std::size_t i = 0; i < y.size(); ++i)
                    expected += std::to_string(4400 - 2 * static_cast<int>(i)) + ";" + g(y[i] * 0.001) + "\n";
                CHECK(text == expected);
            } else {
                CHECK(text == first);
            }
        }
    }
}
