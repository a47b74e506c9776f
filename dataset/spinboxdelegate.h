// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QItemDelegate>

// Cell editor of the value table: a double spin box from -100 to 100.
class SpinBoxDelegate : public QItemDelegate
{
    Q_OBJECT
  public:
    explicit SpinBoxDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
