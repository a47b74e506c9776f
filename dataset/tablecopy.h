// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QModelIndexList>
#include <QString>

class QAbstractItemModel;
class QLocale;

// The decimal point of numbers copied for a spreadsheet: a comma when the locale writes one (so
// that a French spreadsheet reads them as numbers), a point otherwise.
QChar spreadsheetDecimalPoint(const QLocale& locale);

// The selected cells of a value table as tab-separated text for a spreadsheet. The first line
// holds "abscisse" (the CSV file's name for that column) and the horizontal header of each column;
// each further line starts with the row's vertical header, its wavenumber. A selection that is not
// a rectangle gives every row and every column it touches, in table order, with the cells outside
// it left empty. Numbers are written as the table shows them (six significant digits) with the
// given decimal point. Every line ends with "\n"; an empty selection gives an empty text.
QString tableSelectionText(const QAbstractItemModel& model, const QModelIndexList& selected,
                           QChar decimalPoint);
