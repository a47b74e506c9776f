// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the reader's benchmarks share: their deterministic spectrum, written as JCAMP-DX, and medians.

#include "tools/jdxencode/jdxencode.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// An absorbance-like trace of the given length: slow drift, bands, noise and flat stretches, in
// units of 1e-4. The same for every run and machine.
std::vector<long> benchOrdinates(std::size_t points);

// That trace as a single-block JCAMP-DX text, 4400 to 450 cm-1, YFACTOR 0.0001.
std::string benchJcamp(std::size_t points, JdxForm form, const std::string& title);

// Writes text to path; false (with errno's message on stderr) when that fails.
bool writeBenchFile(const std::string& path, const std::string& text);

std::size_t benchFileSize(const std::string& path);

// A fresh folder under TMPDIR (or /tmp); empty on failure.
std::string makeBenchFolder(const char* prefix);

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double median(std::vector<double> values);

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
