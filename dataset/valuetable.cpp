#include "dataset/valuetable.h"

#include <algorithm>

namespace
{

bool isValueRole(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole;
}

const QVector<int>& valueRoles()
{
    static const QVector<int> roles = {Qt::DisplayRole, Qt::EditRole};
    return roles;
}

} // namespace

ValueTableModel::ValueTableModel(int rows, int columns, QObject* parent)
    : QStandardItemModel(rows, columns, parent), root(invisibleRootItem()), rows(rows), columns(columns),
      cells(static_cast<size_t>(rows) * static_cast<size_t>(columns)),
      verticalHeaders(static_cast<size_t>(rows))
{
    // The standard model answers every change signal by looking up the item of each cell in the
    // range, to announce it with itemChanged: for a change of the whole table's values, 27664
    // look-ups, although the values live in no item. Here only changes of what items hold (the
    // other roles) are announced, as the standard model announces them.
    if (QObject::disconnect(this, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)), this,
                            SLOT(_q_emitItemChanged(QModelIndex, QModelIndex)))) {
        connect(
            this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) {
                if (roles == valueRoles() || !topLeft.isValid() || !bottomRight.isValid())
                    return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                        if (QStandardItem* changed = item(row, column))
                            emit itemChanged(changed);
            });
    }
}

QVariant* ValueTableModel::cell(const QModelIndex& index)
{
    // Cells are the children of the invisible root item, which their indexes point to.
    if (!index.isValid() || index.model() != this || index.internalPointer() != root || index.row() >= rows ||
        index.column() >= columns)
        return nullptr;
    return &cells[static_cast<size_t>(index.row()) * static_cast<size_t>(columns) +
                  static_cast<size_t>(index.column())];
}

const QVariant* ValueTableModel::cell(const QModelIndex& index) const
{
    return const_cast<ValueTableModel*>(this)->cell(index);
}

QVariant ValueTableModel::data(const QModelIndex& index, int role) const
{
    if (isValueRole(role)) {
        const QVariant* value = cell(index);
        return value ? *value : QVariant();
    }
    return QStandardItemModel::data(index, role);
}

bool ValueTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isValueRole(role))
        return QStandardItemModel::setData(index, value, role);
    QVariant* stored = cell(index);
    if (!stored)
        return false;
    // Like a standard item, an unchanged value reports no change.
    if (stored->userType() == value.userType() && *stored == value)
        return true;
    *stored = value;
    emit dataChanged(index, index, valueRoles());
    return true;
}

QMap<int, QVariant> ValueTableModel::itemData(const QModelIndex& index) const
{
    QMap<int, QVariant> roles = QStandardItemModel::itemData(index);
    if (const QVariant* value = cell(index); value && value->isValid()) {
        roles.insert(Qt::DisplayRole, *value);
        roles.insert(Qt::EditRole, *value);
    }
    return roles;
}

bool ValueTableModel::setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles)
{
    QMap<int, QVariant> others = roles;
    bool ok = true;
    for (int role : {int(Qt::EditRole), int(Qt::DisplayRole)}) {
        if (others.contains(role))
            ok = setData(index, others.take(role), role) && ok;
    }
    if (!others.isEmpty())
        ok = QStandardItemModel::setItemData(index, others) && ok;
    return ok;
}

QVariant ValueTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && isValueRole(role) && section >= 0 && section < rows &&
        verticalHeaders[static_cast<size_t>(section)].isValid())
        return verticalHeaders[static_cast<size_t>(section)];
    return QStandardItemModel::headerData(section, orientation, role);
}

bool ValueTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Vertical || !isValueRole(role))
        return QStandardItemModel::setHeaderData(section, orientation, value, role);
    if (section < 0 || section >= rows)
        return false;
    verticalHeaders[static_cast<size_t>(section)] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

void ValueTableModel::fillCells(const QVariant& value)
{
    std::fill(cells.begin(), cells.end(), value);
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), valueRoles());
}

void ValueTableModel::setColumnValues(int column, const std::vector<double>& values)
{
    setColumnsValues({{column, &values}});
}

void ValueTableModel::setColumnsValues(
    const std::vector<std::pair<int, const std::vector<double>*>>& columnValues)
{
    int first = columns, last = -1, count = 0; // the columns and rows reached
    for (const auto& [column, values] : columnValues) {
        if (column < 0 || column >= columns || !values || values->empty())
            continue;
        const int n = std::min(rows, static_cast<int>(values->size()));
        for (int i = 0; i < n; ++i)
            cells[static_cast<size_t>(i) * static_cast<size_t>(columns) + static_cast<size_t>(column)] =
                (*values)[static_cast<size_t>(i)];
        first = std::min(first, column);
        last = std::max(last, column);
        count = std::max(count, n);
    }
    if (last >= 0 && count > 0)
        emit dataChanged(index(0, first), index(count - 1, last), valueRoles());
}
