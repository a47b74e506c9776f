// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// The eight characteristic band windows searched for peaks on a difference spectrum.
struct PeakWindow {
    int low;          // cm-1
    int high;         // cm-1
    double threshold; // absorbance units
};

constexpr int PeakWindowCount = 8;

const std::array<PeakWindow, PeakWindowCount>& peakWindows();

// Searches the window low..high (cm-1) of a spectrum p on the 1976-point grid (point i at
// 4400 - 2i cm-1) and returns the wavenumber of its accepted peak, or -1 for none.
int findPeakIn(const double* p, int low, int high, double threshold);
