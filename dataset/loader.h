#pragma once

#include "dataset/catalogue.h"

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

// Both columns of the first maxLines lines of a file's text, one value per line in each. A line
// ends at "\n" (a "\r" before it is dropped); a last line without line end counts, the empty rest
// after a final "\n" does not.
struct TextColumns {
    std::vector<double> abscissas;
    std::vector<double> ordinates;
};
TextColumns parseTextColumns(std::string_view text, int maxLines);

// Whether the abscissas read from a file's lines put line i at point i of the grid: at least
// PointCount of them, the first 4400 within 1 cm-1 and every step -2 within 0.01 cm-1.
bool isOnPointGrid(const std::vector<double>& abscissas);

// A text file of data/ as the loader reads it: its name as found in its folder, and its first
// maxLines lines. read is false when the file is missing or cannot be read as a regular file.
struct TextFile {
    bool read = false;
    QString name;
    TextColumns columns;
};
TextFile readTextFile(const QString& path, int maxLines);

// What one load takes from the text files under data/: for each catalogue entry the values that
// go to its table column (as many as there were lines), whether the entry was loaded at all, the
// files whose lines are not on the point grid, and the range of all values, which always
// contains 0.
struct SpectrumSet {
    std::array<std::vector<double>, SpectrumCount> values;
    // A file that was read, or a difference that was computed; a missing file leaves its column
    // as it was, a loaded entry's column is rewritten whole, with 0 beyond its values.
    std::array<bool, SpectrumCount> loaded{};
    QStringList offGridFiles; // names as found in data/, in reading order
    double yMin = 0.0;
    double yMax = 0.0;
};

// Reads the ten measured entries from their loader paths and computes the four differences
// (solution minus solvent, as far as both files have lines).
SpectrumSet readSpectrumSet(int pointCount);

// The values the load puts in an entry's table column of the given number of rows: none when the
// entry was not loaded (its cells stay), otherwise its values followed by 0 down to the last row.
std::vector<double> tableColumnValues(const SpectrumSet& set, SpectrumId id, int rows);

// The red lines that tell which files were placed line by line though they are not on the grid.
QStringList gridWarningLines(const SpectrumSet& set);

// The ordinate the plot draws for point i of an entry whose table value is v: difference curves
// are cut below 862 cm-1, where the table keeps the raw difference.
inline double plotOrdinate(SpectrumId id, int i, double v)
{
    return isDerived(id) && i > DiffPlotLastPoint ? 0.0 : v;
}
