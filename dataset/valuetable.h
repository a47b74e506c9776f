#pragma once

#include <QStandardItemModel>
#include <utility>
#include <vector>

// The value table's model. It is a QStandardItemModel whose cells keep their display and edit
// value in one flat array rather than in one QStandardItem each, and whose vertical header labels
// are kept the same way: a load rewrites whole columns with one change signal, and creating,
// loading and exporting the 1976 x 14 table costs no per-cell allocation. Other roles and the
// horizontal header are the standard model's. The shape is fixed at construction.
class ValueTableModel : public QStandardItemModel
{
  public:
    ValueTableModel(int rows, int columns, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // The display and edit value of a cell (row and column in range), without a model index.
    const QVariant& cellValue(int row, int column) const
    {
        return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
    }
    // Gives every cell the value, with one change signal.
    void fillCells(const QVariant& value);
    // Stores values[i] as a double in rows 0 to values.size() - 1 of column, with one change signal.
    void setColumnValues(int column, const std::vector<double>& values);
    // The same for several columns (each pair a column and its values), with one change signal for
    // all of them: a view then updates once instead of once a column.
    void setColumnsValues(const std::vector<std::pair<int, const std::vector<double>*>>& columnValues);

  private:
    QVariant* cell(const QModelIndex& index);
    const QVariant* cell(const QModelIndex& index) const;

    const QStandardItem* root;
    int rows;
    int columns;
    std::vector<QVariant> cells;           // row by row
    std::vector<QVariant> verticalHeaders; // one per row; invalid when not set
};
