#pragma once

class QTableView;

// Ctrl+G in the value table's window while the view is shown (the "Tableur" tab): asks for a
// wavenumber ("Aller au nombre d'onde (cm-1) :") and selects the row of the grid nearest to it,
// in view. A cancelled question changes nothing.
void addGoToWavenumberShortcut(QTableView* view);
