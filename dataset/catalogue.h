// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>
#include <array>

// The fourteen spectra of the bench. The enumeration order is the catalogue order:
// value table and CSV columns, save combo box, batch conversion and plot title.
enum SpectrumId {
    Background,
    EmptyCell,
    Solvent,
    Ref10,
    Unknown,
    Ref20,
    SolA,
    SolB,
    SolC,
    SolD,
    DiffA,
    DiffB,
    DiffC,
    DiffD,
};

constexpr int SpectrumCount = 14;
constexpr int MeasuredCount = 10;       // entries with files; the four differences are computed
constexpr int PointCount = 1976;        // point i lies at 4400 - 2i cm-1
constexpr int DiffPlotLastPoint = 1769; // difference curves are drawn down to 862 cm-1 only

inline constexpr int wavenumberOfPoint(int i)
{
    return 4400 - 2 * i;
}

// The point at a wavenumber of the grid; an odd wavenumber gives the point just above it
// (truncating division).
inline constexpr int pointOfWavenumber(int wavenumber)
{
    return (4400 - wavenumber) / 2;
}

// The point of the grid nearest a wavenumber, any real number: one outside the grid gives its
// end, halfway between two points gives the one above (the higher wavenumber), and a value that
// is not a number gives the first point.
int nearestPointOfWavenumber(double wavenumber);

struct CatalogueEntry {
    SpectrumId id;
    int storageIndex;      // index of the entry's array and curve in the plot
    int comboIndex;        // item of the save combo box, -1 for none
    const char* comboText; // file name offered for saving, nullptr for none
    // Switched on by the conversion that follows its save: the background, the empty cell, the
    // solvent and the three references; the four solutions are looked at through their differences.
    bool showsWhenSaved;
    const char* jdxPath;    // conversion input, nullptr for none
    const char* txtPath;    // conversion output, nullptr for none
    const char* loaderPath; // file the loader reads, nullptr when computed
    int column;             // value table and CSV value column
    const char* button;     // object name of the toggle button
    const char* startCaption;
    const char* offCaption;
    const char* onCaption;
    const char* legend;
    const char* title;  // fragment of the plot title
    const char* header; // value table header
    const char* csv;    // CSV header name
    Qt::GlobalColor pen;
    bool crossSymbols; // a cross at every point (solvent only)
    bool antialiased;
    SpectrumId minuend; // derived entries: minuend (the subtrahend is always Solvent); else id
};

// All literals are UTF-8.
const CatalogueEntry& catalogueEntry(SpectrumId id);
const std::array<CatalogueEntry, SpectrumCount>& catalogue();

// Entry stored at the given storage index of the plot (the inverse of storageIndex).
SpectrumId spectrumAtStorage(int storageIndex);

inline bool isDerived(SpectrumId id)
{
    return id >= DiffA;
}
