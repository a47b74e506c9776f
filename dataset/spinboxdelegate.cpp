// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/spinboxdelegate.h"

#include <QDoubleSpinBox>

// Edits a table cell in a double spin box: createEditor builds it, setEditorData loads the cell's
// value, and setModelData writes the box's value back as a double.
SpinBoxDelegate::SpinBoxDelegate(QObject* parent) : QItemDelegate(parent) {}

QWidget* SpinBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QDoubleSpinBox(parent);
    editor->setMinimum(-100.0);
    editor->setMaximum(100.0);
    return editor;
}

void SpinBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const double value = index.model()->data(index, Qt::DisplayRole).toDouble();
    // The box clamps to its range and rounds to its default two decimals: 0.126 becomes 0.13, 250
    // becomes 100.
    static_cast<QDoubleSpinBox*>(editor)->setValue(value);
}

void SpinBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* spinBox = static_cast<QDoubleSpinBox*>(editor);
    // Typed text still pending is interpreted first, so that value() reflects it.
    spinBox->interpretText();
    model->setData(index, spinBox->value(), Qt::EditRole);
}

void SpinBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
