// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/peaksearch.h"

#include "dataset/catalogue.h"

namespace
{

// The search reaches one point beyond each end of the window.
constexpr int windowOverreach = 1;
// A peak stands above both flanks 20 cm-1 away from it, ten points on the grid.
constexpr int flankDistance = 10;
// Below this absorbance a maximum is noise, however far it stands above its flanks.
constexpr double minimumPeakHeight = 0.1;
// The maximum search starts from here: a window whose values are all at or below it has no peak.
constexpr double searchFloor = -10.0;

} // namespace

const std::array<PeakWindow, PeakWindowCount>& peakWindows()
{
    // Band windows in marker order: methyl, two alcohol bands, two ketone bands, two ester bands,
    // ether. The second ketone window reaches 1362, a little above its band's 1360.
    static const std::array<PeakWindow, PeakWindowCount> windows = {{
        {1370, 1385, 0.2},
        {3230, 3550, 0.015},
        {1000, 1075, 0.2},
        {1700, 1725, 0.2},
        {1355, 1362, 0.1},
        {1735, 1750, 0.2},
        {1170, 1250, 0.2},
        {1060, 1150, 0.2},
    }};
    return windows;
}

int findPeakIn(const double* p, int low, int high, double threshold)
{
    if (p == nullptr)
        return -1;
    // Points fall as wavenumbers rise: the high bound gives the first point.
    const int first = pointOfWavenumber(high) - windowOverreach;
    const int last = pointOfWavenumber(low) + windowOverreach;
    if (first < 0 || last >= PointCount || first > last)
        return -1;

    // Only a strictly greater value replaces the candidate: among equal maxima the first, at the
    // highest wavenumber, wins.
    double best = searchFloor;
    int candidate = -1;
    for (int i = first; i <= last; ++i) {
        if (p[i] > best) {
            best = p[i];
            candidate = i;
        }
    }
    if (candidate < 0)
        return -1;

    // The flanks must lie on the grid; a window this close to its ends has no peak.
    const int d = candidate;
    const int leftFlank = d - flankDistance;
    const int rightFlank = d + flankDistance;
    if (leftFlank < 0 || rightFlank >= PointCount)
        return -1;
    const double f = p[d];
    const bool standsAboveFlanks = f - p[leftFlank] > threshold && f - p[rightFlank] > threshold;
    const bool strictLocalMaximum = f > p[d - 1] && f > p[d + 1];
    const bool accepted = standsAboveFlanks && f > minimumPeakHeight && strictLocalMaximum;
    return accepted ? wavenumberOfPoint(d) : -1;
}
