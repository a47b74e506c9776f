#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QAbstractItemModel;

// Longest text formatNumberG6 writes ("-2.22507e-308" and the like), plus room to spare.
constexpr int NumberG6MaxLength = 32;

// Writes v as QString::number(v, 'g', 6) does (six significant digits, trailing zeros dropped,
// exponent form for very small or large magnitudes, "." as decimal point, ties rounded away from
// zero, "0" for negative zero) into out, without going through QString. Returns the length.
int formatNumberG6(double v, char* out);

// The header line of the CSV value table, without its line end.
const std::string& csvHeaderLine();

// Appends data line i (wavenumber, then each value followed by " ; ") and its line end.
void appendCsvDataLine(std::string& out, int wavenumber, const double* values, int valueCount);

// The whole CSV text of a value table: header and one line per row, each ended by "\n".
std::string csvText(const QAbstractItemModel& model);

// Replaces path (matched without regard to letter case) with text, atomically, every write checked
// and flushed to disk; a link there is replaced, never written through. A plain file that already
// holds exactly the text is left as it is. Returns false when the file cannot be written, with
// reason (when given) saying why in French; an existing file is then left as it was.
bool writeCsvFile(const QString& path, const std::string& text, QString* reason = nullptr);

// The CSV file of the value table, as the console names it.
inline const char* const CsvPath = "data/tableau_valeurs.CSV";

// The red lines that say the CSV file could not be written, and why.
QStringList csvFailureLines(const QString& reason);
