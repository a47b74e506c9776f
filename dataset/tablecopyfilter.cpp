// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/tablecopyfilter.h"

#include "dataset/tablecopy.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>

TableCopyFilter::TableCopyFilter(QAbstractItemView* view) : QObject(view), view(view)
{
    view->installEventFilter(this);
}

bool TableCopyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    // Only the view's own key: one that an open cell editor passed on to it stays the editor's.
    if (watched != view || !keyEvent || !view->hasFocus() ||
        !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
        return QObject::eventFilter(watched, event);
    // Accepting the override keeps the key from any shortcut, so that it comes back as a key press.
    if (event->type() == QEvent::KeyPress)
        copySelection();
    event->accept();
    return true;
}

void TableCopyFilter::copySelection() const
{
    const QAbstractItemModel* model = view->model();
    const QItemSelectionModel* selection = view->selectionModel();
    if (!model || !selection)
        return;
    const QString text =
        tableSelectionText(*model, selection->selectedIndexes(), spreadsheetDecimalPoint(QLocale::system()));
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}
