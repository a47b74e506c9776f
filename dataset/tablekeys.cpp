// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/tablekeys.h"

#include "dataset/catalogue.h"
#include "dataset/tablecopyfilter.h"

#include <QInputDialog>
#include <QItemSelectionModel>
#include <QShortcut>
#include <QTableView>

namespace
{

void askAndGoToWavenumber(QTableView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    const QModelIndex current = view->currentIndex();
    QInputDialog dialog(view->window());
    dialog.setWindowTitle(QStringLiteral("Tableur"));
    dialog.setLabelText(QStringLiteral("Aller au nombre d'onde (cm-1) :"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(wavenumberOfPoint(PointCount - 1), wavenumberOfPoint(0));
    dialog.setIntStep(2);
    dialog.setIntValue(wavenumberOfPoint(current.isValid() ? current.row() : 0));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int row = qMin(nearestPointOfWavenumber(dialog.intValue()), model->rowCount() - 1);
    const QModelIndex target = model->index(row, current.isValid() ? current.column() : 0);
    // The whole row selected, the current cell kept in its column.
    view->selectRow(row);
    view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    view->scrollTo(target, QAbstractItemView::PositionAtCenter);
    view->setFocus();
}

} // namespace

const char* const TableKeysToolTip = "Ctrl+C : copier les cellules choisies pour un tableur\n"
                                     "Ctrl+G : aller au nombre d'onde";

void addTableKeys(QTableView* view)
{
    new TableCopyFilter(view);
    // A shortcut of the view's window that only acts while the view itself is visible: the tab
    // bar or a button of the tab may have the focus.
    auto* shortcut =
        new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_G), view, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, view, [view] { askAndGoToWavenumber(view); });
    view->setToolTip(QString::fromUtf8(TableKeysToolTip));
}
