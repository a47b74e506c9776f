#pragma once

#include "dataset/catalogue.h"

#include <QString>
#include <array>
#include <string_view>
#include <vector>

// The ordinate of one line of a two-column text file: what follows the first ";" (the whole line
// when there is none), read with "." as decimal point whatever the locale, blanks around it
// allowed. Text that is not a finite number gives 0.0.
double parseOrdinateLine(std::string_view line);

// The ordinates of the first maxLines lines of a file's text. A line ends at "\n" (a "\r" before it
// is dropped); a last line without line end counts, the empty rest after a final "\n" does not.
std::vector<double> parseOrdinates(std::string_view text, int maxLines);

// The ordinates of the first maxLines lines of the file at path, matched without regard to letter
// case. Empty when the file is missing or cannot be read.
std::vector<double> readOrdinates(const QString& path, int maxLines);

// What one load takes from the text files under data/: for each catalogue entry the values that
// go to its table column (as many as there were lines, none for a missing file), and the range of
// all of them, which always contains 0.
struct SpectrumSet {
    std::array<std::vector<double>, SpectrumCount> values;
    double yMin = 0.0;
    double yMax = 0.0;
};

// Reads the ten measured entries from their loader paths and computes the four differences
// (solution minus solvent, as far as both files have lines).
SpectrumSet readSpectrumSet(int pointCount);

// The ordinate the plot draws for point i of an entry whose table value is v: difference curves
// are cut below 862 cm-1, where the table keeps the raw difference.
inline double plotOrdinate(SpectrumId id, int i, double v)
{
    return isDerived(id) && i > DiffPlotLastPoint ? 0.0 : v;
}
