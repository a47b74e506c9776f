// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataset/catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <string_view>
#include <vector>

// One line of a two-column text file. The ordinate is what follows the first ";" (the whole line
// when there is none), read with "." as decimal point whatever the locale, blanks around it
// allowed; text that is not a finite number gives 0.0. The abscissa is what comes before that
// ";", read the same way; it is NaN when there is no ";" or no number there.
struct TextLine {
    double abscissa;
    double ordinate;
};
TextLine parseTextLine(std::string_view line);

// The row of the point grid whose wavenumber 4400 - 2i lies within 0.01 cm-1 of x (the rows are
// 2 cm-1 apart, so there is at most one), or -1 when there is none, also for a NaN.
int gridRowOf(double x);

// The values of a file's text placed at their own wavenumbers: row i takes the ordinate of the
// first line whose abscissa is within 0.01 cm-1 of 4400 - 2i; rows that no line reaches hold 0.
// A line ends at "\n" (a "\r" before it is dropped); a last line without line end counts, the
// empty rest after a final "\n" does not. The file is on the grid when its first PointCount lines
// are rows 0 to PointCount - 1 in order (the lines after them are passed over).
struct GridValues {
    std::vector<double> values = std::vector<double>(PointCount, 0.0);
    std::vector<bool> reached = std::vector<bool>(PointCount, false);
    int emptyRows = PointCount; // rows that no line reached
    bool onGrid = false;
};
GridValues placeOnGrid(std::string_view text);

// A text file of data/ as the loader reads it: its name as found in its folder, and its values
// on the grid. read is false when the file is missing or cannot be read as a regular file.
struct TextFile {
    bool read = false;
    QString name;
    GridValues grid;
};
TextFile readTextFile(const QString& path);

// A file read whose lines are not the point grid, and how many rows of the table none of its
// lines reached.
struct OffGridFile {
    QString name; // as found in data/
    int emptyRows = 0;
};

// What one load takes from the text files under data/: for each catalogue entry the values that
// go to its table column, one per row of the grid, whether the entry was loaded at all, the files
// whose lines are not on the point grid, and the range of all values, which always contains 0.
struct SpectrumSet {
    std::array<std::vector<double>, SpectrumCount> values;
    // A file that was read, or a difference that was computed; a missing file leaves its column
    // as it was, a loaded entry's column is rewritten whole, with 0 beyond its values.
    std::array<bool, SpectrumCount> loaded{};
    QList<OffGridFile> offGridFiles; // in reading order
    double yMin = 0.0;
    double yMax = 0.0;
};

// Reads the ten measured entries from their loader paths, each value at its own wavenumber, and
// computes the four differences (solution minus solvent, on the rows that both files reach; 0 on
// the others).
SpectrumSet readSpectrumSet();

// The values the load puts in an entry's table column of the given number of rows: none when the
// entry was not loaded (its cells stay), otherwise its values followed by 0 down to the last row.
std::vector<double> tableColumnValues(const SpectrumSet& set, SpectrumId id, int rows);

// The red lines that tell which files are not on the grid, and how many rows each left at 0.
QStringList gridWarningLines(const SpectrumSet& set);

// The ordinate the plot draws for point i of an entry whose table value is v: difference curves
// are cut below 862 cm-1, where the table keeps the raw difference.
inline double plotOrdinate(SpectrumId id, int i, double v)
{
    return isDerived(id) && i > DiffPlotLastPoint ? 0.0 : v;
}
