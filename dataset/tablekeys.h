// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTableView;

// The keys of the value table's view, named in its tooltip (TableKeysToolTip):
// - Ctrl+C copies the selection for a spreadsheet (TableCopyFilter);
// - Ctrl+G, anywhere in the view's window while the view is shown (the "Tableur" tab), asks for a
//   wavenumber ("Aller au nombre d'onde (cm-1) :") and selects the row of the grid nearest to it,
//   in view; a cancelled question changes nothing.
void addTableKeys(QTableView* view);

extern const char* const TableKeysToolTip;
