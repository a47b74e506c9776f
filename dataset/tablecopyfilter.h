// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAbstractItemView;

// Makes the copy key (Ctrl+C) of a table view put its selection on the clipboard as
// tableSelectionText writes it, with the system locale's decimal point, in place of the view's own
// copy of the current cell. An open cell editor keeps the key for itself. The filter is a child of
// the view and is installed by its constructor.
class TableCopyFilter : public QObject
{
  public:
    explicit TableCopyFilter(QAbstractItemView* view);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void copySelection() const;

    QAbstractItemView* view;
};
