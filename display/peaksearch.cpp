#include "display/peaksearch.h"

#include "dataset/catalogue.h"

const std::array<PeakWindow, 8>& peakWindows()
{
    // Band windows in marker order: methyl, two alcohol bands, two ketone bands, two ester bands,
    // ether. The second ketone window reaches 1362, a little above its band's 1360.
    static const std::array<PeakWindow, 8> windows = {{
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
    // One point more on each side than the window's wavenumbers strictly need (truncating division).
    const int first = (4400 - high) / 2 - 1;
    const int last = (4400 - low) / 2 + 1;
    if (first < 0 || last >= PointCount || first > last)
        return -1;

    // Only a strictly greater value replaces the candidate: among equal maxima the first, at the
    // highest wavenumber, wins.
    double best = -10.0;
    int candidate = -1;
    for (int i = first; i <= last; ++i) {
        if (p[i] > best) {
            best = p[i];
            candidate = i;
        }
    }
    if (candidate < 0)
        return -1;

    // The flanks 20 cm-1 away must lie on the grid; a window this close to its ends has no peak.
    const int d = candidate;
    if (d - 10 < 0 || d + 10 >= PointCount)
        return -1;
    const double f = p[d];
    const bool accepted =
        f - p[d - 10] > threshold && f - p[d + 10] > threshold && f > 0.1 && f > p[d - 1] && f > p[d + 1];
    return accepted ? wavenumberOfPoint(d) : -1;
}
