// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mkbench/benchspectra.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace bench
{
namespace
{

constexpr double Pi = 3.14159265358979323846;

// One absorption band: centre (cm-1), peak absorbance, half width at half maximum (cm-1).
struct Band {
    double centre;
    double height;
    double halfWidth;
};
using Bands = std::vector<Band>;

// Liquid-phase band shape: a pseudo-Voigt profile, mostly Lorentzian, with a peak value of 1.
double profile(double offset, double halfWidth)
{
    const double x = offset / halfWidth;
    const double lorentz = 1.0 / (1.0 + x * x);
    const double gauss = std::exp(-std::log(2.0) * x * x);
    return 0.7 * lorentz + 0.3 * gauss;
}

double bandsAt(const Bands& bands, double nu)
{
    double a = 0.0;
    for (const Band& b : bands)
        a += b.height * profile(nu - b.centre, b.halfWidth);
    return a;
}

double wavenumber(int i)
{
    return GridFirstX - 2.0 * i;
}

// Carbon tetrachloride filling the 0.1 mm cell: the C-Cl stretch doublet saturates, the
// combination bands near 1550, 1220 and 1005 cm-1 stay weak.
const Bands carbonTetrachloride = {
    {790, 3.6, 11}, {762, 3.0, 10}, {1548, 0.32, 8}, {1218, 0.11, 9}, {1006, 0.06, 7}, {1250, 0.03, 10},
};

// Pure chloroform in the same cell; a solution at volume fraction v absorbs v times as much. The
// quantitative series is read on the C-H stretch at 3019 cm-1.
const Bands chloroform = {
    {3019, 1.25, 5}, {2401, 0.12, 6}, {1216, 7.5, 7}, {929, 0.25, 6}, {760, 20.0, 12}, {668, 10.0, 6},
};

// The compounds of solutions A to D, as they absorb in their solutions.
// A, methanol: hydrogen-bonded O-H (broad), free O-H, C-H stretches, CH3 bend, C-O stretch.
const Bands methanol = {
    {3642, 0.10, 9},  {3345, 0.90, 110}, {2945, 0.20, 12}, {2835, 0.14, 10},
    {1450, 0.14, 12}, {1115, 0.05, 10},  {1030, 0.85, 11},
};
// B, acetone: C=O at 1715, CH3 symmetric bend of the acetyl group at 1362, C-C-C stretch at 1220.
const Bands acetone = {
    {3005, 0.04, 10}, {2925, 0.025, 10}, {1715, 0.80, 9}, {1420, 0.11, 9},
    {1362, 0.32, 7},  {1220, 0.19, 10},  {1092, 0.04, 8}, {902, 0.03, 8},
};
// C, ethyl acetate: C=O at 1742, CH3 at 1373, C-O stretches at 1240 and 1047.
const Bands ethylAcetate = {
    {2985, 0.06, 12}, {1742, 0.85, 9},  {1447, 0.10, 10}, {1373, 0.38, 7}, {1240, 0.95, 14},
    {1098, 0.09, 10}, {1047, 0.20, 10}, {938, 0.06, 8},   {847, 0.04, 8},
};
// D, diethyl ether: C-O-C asymmetric stretch at 1122, CH3 at 1383.
const Bands diethylEther = {
    {2978, 0.35, 12}, {2868, 0.14, 12}, {1445, 0.12, 10}, {1383, 0.32, 6}, {1348, 0.08, 7},
    {1122, 0.90, 14}, {1072, 0.12, 10}, {1042, 0.07, 10}, {930, 0.10, 8},  {845, 0.07, 8},
};

// Residual carbon dioxide and water vapour of the sample compartment, relative to the air of the
// instrument's reference: the CO2 doublet and the water lines of the two vapour bands.
Bands atmosphere()
{
    Bands lines = {{2361, 0.020, 7}, {2338, 0.016, 7}};
    std::mt19937 gen(20240917u);
    auto uniform = [&gen] { return (gen() + 0.5) / 4294967296.0; };
    auto addLines = [&](double from, double to, int count, double strongest) {
        for (int k = 0; k < count; ++k) {
            const double centre = from + (to - from) * uniform();
            const double u = uniform();
            lines.push_back({centre, strongest * u * u, 2.5});
        }
    };
    addLines(3560, 3950, 45, 0.005);
    addLines(1330, 1950, 60, 0.004);
    return lines;
}

// The salt windows of the cell (NaCl) become opaque below about 650 cm-1.
double windowCutOff(double nu)
{
    return 0.9 * std::exp((600.0 - nu) / 45.0);
}

// What one measurement puts in front of the beam, and how the instrument drifted.
struct Sample {
    bool cell = false;       // the cell is in the beam
    bool filled = false;     // ... and holds a liquid
    double solvent = 0.0;    // volume fraction of carbon tetrachloride
    double chloroform = 0.0; // volume fraction of chloroform
    const Bands* solute = nullptr;
    double atmosphere = 0.0; // amount of residual vapour, may be negative
    double offset = 0.0;     // baseline offset and tilt (absorbance over the whole range)
    double tilt = 0.0;
    std::uint32_t seed = 0;
};

double trueAbsorbance(const Sample& s, const Bands& vapour, double nu)
{
    double a = s.offset + s.tilt * (GridFirstX - nu) / (GridFirstX - GridLastX);
    a += s.atmosphere * bandsAt(vapour, nu);
    if (s.cell) {
        // Reflection losses at the window faces, and fringes from the 0.1 mm gap between them,
        // which a liquid of nearly the windows' index all but removes.
        const double fringe = std::cos(2.0 * Pi * 2.0 * 0.01 * nu);
        a += s.filled ? 0.045 + 0.002 * fringe : 0.075 + 0.025 * fringe;
        a += windowCutOff(nu);
    }
    a += s.solvent * bandsAt(carbonTetrachloride, nu);
    a += s.chloroform * bandsAt(chloroform, nu);
    if (s.solute)
        a += bandsAt(*s.solute, nu);
    return a;
}

// Stray light (0.2 % of the beam) bounds what the detector can see near 2.7 absorbance, and the
// noise grows as less light gets through.
constexpr double StrayLight = 0.002;
constexpr double NoiseAtZero = 0.00025;

std::vector<double> measure(const Sample& s, const Bands& vapour)
{
    std::mt19937 gen(s.seed);
    auto uniform = [&gen] { return (gen() + 0.5) / 4294967296.0; };
    std::vector<double> a(GridPoints);
    for (int i = 0; i < GridPoints; ++i) {
        const double nu = wavenumber(i);
        const double transmitted = std::pow(10.0, -trueAbsorbance(s, vapour, nu));
        const double seen = -std::log10((transmitted + StrayLight) / (1.0 + StrayLight));
        // Box-Muller from two uniform draws, so the noise does not depend on the library's
        // normal distribution.
        const double u1 = uniform();
        const double u2 = uniform();
        const double gaussian = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * Pi * u2);
        a[i] = seen + NoiseAtZero * std::pow(10.0, seen) * gaussian;
    }
    return a;
}

} // namespace

std::vector<BenchSpectrum> benchSpectra()
{
    const Bands vapour = atmosphere();

    Sample background;
    background.atmosphere = 0.8;
    background.offset = 0.002;
    background.tilt = -0.003;
    background.seed = 101;

    Sample emptyCell;
    emptyCell.cell = true;
    emptyCell.atmosphere = 0.5;
    emptyCell.offset = 0.004;
    emptyCell.tilt = 0.006;
    emptyCell.seed = 102;

    // Every liquid sample fills the same cell; the solutions are made up by volume in CCl4.
    auto liquid = [](double solvent, double chloroformFraction, const Bands* solute, double atmosphereAmount,
                     double offset, double tilt, std::uint32_t seed) {
        Sample s;
        s.cell = true;
        s.filled = true;
        s.solvent = solvent;
        s.chloroform = chloroformFraction;
        s.solute = solute;
        s.atmosphere = atmosphereAmount;
        s.offset = offset;
        s.tilt = tilt;
        s.seed = seed;
        return s;
    };
    // Solutions A to D hold 6 to 8 % of their compound; the compounds' bands above are given at
    // those concentrations.
    const std::vector<std::pair<BenchSpectrum, Sample>> plan = {
        {{"BACKGROUND.JDX", "Background (totalement vide)", {}}, background},
        {{"CUVE_VIDE.JDX", "Cuve vide (fenetres NaCl, 0,1 mm)", {}}, emptyCell},
        {{"0.JDX", "Solution 0% (solvant CCl4)", {}}, liquid(1.0, 0.0, nullptr, 0.30, 0.000, 0.002, 103)},
        {{"10.JDX", "Solution 10% de CHCl3 dans CCl4", {}},
         liquid(0.90, 0.10, nullptr, -0.20, 0.003, 0.001, 104)},
        {{"INCONNU.JDX", "Solution de CHCl3 de concentration inconnue", {}},
         liquid(0.86, 0.14, nullptr, 0.15, -0.002, 0.003, 105)},
        {{"20.JDX", "Solution 20% de CHCl3 dans CCl4", {}},
         liquid(0.80, 0.20, nullptr, 0.40, 0.002, -0.002, 106)},
        {{"A.JDX", "Solution A", {}}, liquid(0.92, 0.0, &methanol, -0.35, 0.004, 0.002, 107)},
        {{"B.JDX", "Solution B", {}}, liquid(0.94, 0.0, &acetone, 0.25, -0.003, 0.004, 108)},
        {{"C.JDX", "Solution C", {}}, liquid(0.94, 0.0, &ethylAcetate, 0.10, 0.005, -0.001, 109)},
        {{"D.JDX", "Solution D", {}}, liquid(0.92, 0.0, &diethylEther, -0.15, -0.001, 0.003, 110)},
    };

    std::vector<BenchSpectrum> spectra;
    for (const auto& [spectrum, sample] : plan) {
        spectra.push_back(spectrum);
        spectra.back().absorbance = measure(sample, vapour);
    }
    return spectra;
}

std::vector<std::int64_t> ordinateIntegers(const std::vector<double>& absorbance)
{
    std::vector<std::int64_t> y;
    y.reserve(absorbance.size());
    for (double a : absorbance)
        y.push_back(std::llround(a / OrdinateFactor));
    return y;
}

} // namespace bench
