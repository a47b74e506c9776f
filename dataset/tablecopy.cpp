// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/tablecopy.h"

#include <QLocale>
#include <algorithm>
#include <vector>

namespace
{

// A header or text cell on one spreadsheet cell: a tab or line end inside would split it.
QString singleCell(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

QString cellText(const QVariant& value, QChar decimalPoint)
{
    if (!value.isValid())
        return QString();
    // Integers keep all their digits; the six-digit format below would turn 1234567 into
    // 1.23457e+06.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    default:
        break;
    }
    // Text that parses as a number, such as "1.50", takes the numeric path too and comes out as
    // 1.5.
    bool isNumber = false;
    const double v = value.toDouble(&isNumber);
    if (!isNumber)
        return singleCell(value.toString());
    // QString::number writes "." whatever the locale and no group separators, so the replacement
    // touches only the decimal point.
    QString text = QString::number(v, 'g', 6);
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

std::vector<int> sortedUnique(std::vector<int> values)
{
    // std::unique drops only adjacent duplicates, hence the sort first.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The value must be in the list: for 5 in {2, 5, 9} this gives 1, but an absent value would give
// its insertion point, possibly one past the end.
int positionOf(const std::vector<int>& sorted, int value)
{
    return static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
}

} // namespace

QChar spreadsheetDecimalPoint(const QLocale& locale)
{
    return locale.decimalPoint() == QLatin1Char(',') ? QLatin1Char(',') : QLatin1Char('.');
}

QString tableSelectionText(const QAbstractItemModel& model, const QModelIndexList& selected,
                           QChar decimalPoint)
{
    std::vector<int> rows, columns;
    for (const QModelIndex& index : selected) {
        // The marking pass below repeats this test; an index let through there alone could land
        // outside the block.
        if (index.isValid() && index.model() == &model) {
            rows.push_back(index.row());
            columns.push_back(index.column());
        }
    }
    rows = sortedUnique(std::move(rows));
    columns = sortedUnique(std::move(columns));
    if (rows.empty())
        return QString();

    // Which cells of the rows-by-columns block are selected.
    const size_t width = columns.size();
    // Row by row: with cells (2,1) and (5,3) selected, rows are {2, 5}, columns {1, 3}, width 2,
    // and (5,3) lands at 1 * 2 + 1 = 3.
    std::vector<bool> chosen(rows.size() * width, false);
    for (const QModelIndex& index : selected) {
        if (index.isValid() && index.model() == &model)
            chosen[static_cast<size_t>(positionOf(rows, index.row())) * width +
                   static_cast<size_t>(positionOf(columns, index.column()))] = true;
    }

    QString text = QStringLiteral("abscisse");
    for (int column : columns)
        text += QLatin1Char('\t') + singleCell(model.headerData(column, Qt::Horizontal).toString());
    text += QLatin1Char('\n');
    for (size_t r = 0; r < rows.size(); ++r) {
        text += singleCell(model.headerData(rows[r], Qt::Vertical).toString());
        for (size_t c = 0; c < width; ++c) {
            // The tab is written for unselected cells too, which keeps later values under their
            // own headers.
            text += QLatin1Char('\t');
            if (chosen[r * width + c])
                text += cellText(model.data(model.index(rows[r], columns[c]), Qt::DisplayRole), decimalPoint);
        }
        text += QLatin1Char('\n');
    }
    return text;
}
