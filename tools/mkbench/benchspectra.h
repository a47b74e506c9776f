// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The demo bench: ten absorbance spectra as the bench's instrument would record them, on the
// program's grid (point i at 4400 - 2i cm-1). Deterministic: the same spectra on every run.
namespace bench
{

constexpr int GridPoints = 1976;
constexpr double GridFirstX = 4400.0;
constexpr double GridLastX = 450.0;
// Absorbance of one unit of the integers written to the JCAMP-DX files.
constexpr double OrdinateFactor = 1e-5;

struct BenchSpectrum {
    std::string fileName; // name under data/, as the save combo box offers it
    std::string title;    // the file's ##TITLE
    std::vector<double> absorbance;
};

// The ten spectra in catalogue order: background, empty cell, solvent, 10 %, unknown, 20 %, A to D.
std::vector<BenchSpectrum> benchSpectra();

// The ordinates as the integers of the files (absorbance / OrdinateFactor, rounded).
std::vector<std::int64_t> ordinateIntegers(const std::vector<double>& absorbance);

} // namespace bench
