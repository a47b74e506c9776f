#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// The header line of the CSV value table, without its line end.
QString csvHeaderLine();

// Data line row of a value table, without its line end: the wavenumber of that point, then each
// cell's value followed by " ; ". A value is the cell's data under Qt::DisplayRole as a double,
// written as QString::number(v, 'g', 6) writes it, whatever the locale.
QString csvDataLine(const QAbstractItemModel& model, int row);

// The whole CSV text of a value table: header and one line per row, each ended by "\n".
QByteArray csvText(const QAbstractItemModel& model);

// Replaces path (matched without regard to letter case) with text, atomically, every write checked
// and flushed to disk; a link there is replaced, never written through. A plain file that already
// holds exactly the text is left as it is. Returns false when the file cannot be written, with
// reason (when given) saying why in French; an existing file is then left as it was.
bool writeCsvFile(const QString& path, const QByteArray& text, QString* reason = nullptr);

// The CSV file of the value table, as the console names it.
inline const char* const CsvPath = "data/tableau_valeurs.CSV";

// The red lines that say the CSV file could not be written, and why.
QStringList csvFailureLines(const QString& reason);
