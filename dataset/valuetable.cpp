// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/valuetable.h"

#include "dataset/loader.h"

#include <QSignalBlocker>
#include <QStandardItemModel>
#include <algorithm>

namespace
{

// The one notification of a fill: the views repaint what they show of the cells from row 0 of
// the first column to the given row of the last.
void announceChange(QStandardItemModel& model, int firstColumn, int lastColumn, int lastRow)
{
    if (firstColumn <= lastColumn && lastRow >= 0)
        emit model.dataChanged(model.index(0, firstColumn), model.index(lastRow, lastColumn),
                               {Qt::DisplayRole, Qt::EditRole});
}

} // namespace

void fillValueTable(QStandardItemModel& model, const QVariant& value)
{
    // Each cell is a copy of one item holding the value: the copies share it until a load gives
    // them their own, so that the fill allocates no value per cell.
    QStandardItem cell;
    cell.setData(value, Qt::EditRole);
    {
        const QSignalBlocker quiet(&model);
        for (int i = 0; i < model.rowCount(); ++i)
            for (int k = 0; k < model.columnCount(); ++k)
                model.setItem(i, k, cell.clone());
    }
    announceChange(model, 0, model.columnCount() - 1, model.rowCount() - 1);
}

void storeSpectrumSet(QStandardItemModel& model, const SpectrumSet& set)
{
    int firstColumn = model.columnCount(), lastColumn = -1;
    {
        const QSignalBlocker quiet(&model);
        for (const CatalogueEntry& entry : catalogue()) {
            const std::vector<double> values = tableColumnValues(set, entry.id, model.rowCount());
            if (values.empty())
                continue;
            for (int i = 0; i < static_cast<int>(values.size()); ++i)
                model.setData(model.index(i, entry.column), values[static_cast<size_t>(i)], Qt::EditRole);
            firstColumn = std::min(firstColumn, entry.column);
            lastColumn = std::max(lastColumn, entry.column);
        }
    }
    announceChange(model, firstColumn, lastColumn, model.rowCount() - 1);
}

TableColumns tableColumns(const QStandardItemModel& model, const SpectrumSet& set)
{
    TableColumns columns;
    for (const CatalogueEntry& entry : catalogue()) {
        // What storeSpectrumSet stored, or else what the cells kept.
        std::vector<double>& column = columns[static_cast<size_t>(entry.column)];
        column = tableColumnValues(set, entry.id, model.rowCount());
        if (!column.empty())
            continue;
        column.resize(static_cast<size_t>(model.rowCount()));
        for (int i = 0; i < model.rowCount(); ++i)
            column[static_cast<size_t>(i)] =
                model.data(model.index(i, entry.column), Qt::DisplayRole).toDouble();
    }
    return columns;
}
