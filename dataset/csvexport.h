// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataset/catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The header line of the CSV value table, without its line end.
QString csvHeaderLine();

// Writes v at out as QString::number(v, 'g', 6) writes it, whatever the locale: six significant
// digits, trailing zeros dropped, exponent form below 1e-4 and from 1e6 on, "." as decimal point.
// Returns the end; out has room for jcampnum::General6MaxLength characters.
char* formatCsvNumber(char* out, double v);

// The value table's fourteen columns in table order, each holding its cells' values from row 0.
using TableColumns = std::array<std::vector<double>, SpectrumCount>;

// The whole CSV text of a value table of the given rows: the header line, then for each row its
// wavenumber and each column's value followed by " ; " (0 where a column has no value for that
// row); every line ended by "\n".
QByteArray csvText(const TableColumns& columns, int rows);

// Replaces path (matched without regard to letter case) with text, atomically, every write checked
// and flushed to disk; a link there is replaced, never written through. A plain file that already
// holds exactly the text is left as it is. Returns false when the file cannot be written, with
// reason (when given) saying why in French; an existing file is then left as it was.
bool writeCsvFile(const QString& path, const QByteArray& text, QString* reason = nullptr);

// The CSV file of the value table, as the console names it.
inline const char* const CsvPath = "data/tableau_valeurs.CSV";

// The red lines that say the CSV file could not be written, and why.
QStringList csvFailureLines(const QString& reason);
