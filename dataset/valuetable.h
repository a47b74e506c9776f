// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataset/csvexport.h"

#include <QVariant>

class QStandardItemModel;
struct SpectrumSet;

// The value table is a plain QStandardItemModel, one item per cell. It is filled all at once at
// start-up and at every load: the model's signals are blocked during the fill, so that no view
// hears of each of its 27664 cells, and the views are then told once, by one dataChanged over
// the cells reached.

// Gives every cell the value under Qt::EditRole.
void fillValueTable(QStandardItemModel& model, const QVariant& value);

// Stores each entry's table column of the set (tableColumnValues) as doubles under Qt::EditRole;
// the columns of the entries that were not loaded keep their cells.
void storeSpectrumSet(QStandardItemModel& model, const SpectrumSet& set);

// The table's columns once storeSpectrumSet has stored the set: an entry's column of the set for
// the entries it loaded, the cells' values (under Qt::DisplayRole, as doubles) for the others.
TableColumns tableColumns(const QStandardItemModel& model, const SpectrumSet& set);
