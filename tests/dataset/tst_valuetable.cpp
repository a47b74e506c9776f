// SPDX-License-Identifier: GPL-3.0-or-later
// The value table's model: filled all at once, and each load's columns stored in one pass, with
// one notification to the views each time.
#include "dataset/catalogue.h"
#include "dataset/loader.h"
#include "dataset/valuetable.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

class ValueTableTest : public QObject
{
    Q_OBJECT

  private slots:
    // The whole table is filled at once: every cell is an item of its own holding the value, and
    // the views hear of it by one notification.
    void fillValueTable()
    {
        QStandardItemModel model(4, 3);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        ::fillValueTable(model, QVariant(0));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes[0][0].toModelIndex(), model.index(0, 0));
        QCOMPARE(changes[0][1].toModelIndex(), model.index(3, 2));
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 3; ++k) {
                QVERIFY(model.item(i, k));
                QCOMPARE(model.item(i, k)->data(Qt::EditRole).userType(), int(QMetaType::Int));
                QCOMPARE(model.data(model.index(i, k), Qt::DisplayRole), QVariant(0));
            }
        }
    }

    // A load rewrites the columns of the entries it read, whole, and keeps the others.
    void storeSpectrumSet()
    {
        QStandardItemModel model(4, SpectrumCount);
        ::fillValueTable(model, QVariant(0));
        model.setData(model.index(2, catalogueEntry(SolB).column), 7.0, Qt::EditRole);
        model.setData(model.index(3, catalogueEntry(Solvent).column), 9.0, Qt::EditRole);
        // Every entry but SolB read, each with its own values and as many as it had lines.
        SpectrumSet set;
        for (const CatalogueEntry& entry : catalogue()) {
            if (entry.id == SolB)
                continue;
            set.loaded[entry.id] = true;
            set.values[entry.id] = {entry.id + 0.5, entry.id + 0.25};
        }
        set.values[Solvent] = {0.5};
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        ::storeSpectrumSet(model, set);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes[0][0].toModelIndex(), model.index(0, 0));
        QCOMPARE(changes[0][1].toModelIndex(), model.index(3, SpectrumCount - 1));
        auto cell = [&model](int row, SpectrumId id) {
            return model.item(row, catalogueEntry(id).column)->data(Qt::EditRole);
        };
        for (const CatalogueEntry& entry : catalogue()) {
            if (entry.id == SolB || entry.id == Solvent)
                continue;
            QCOMPARE(cell(0, entry.id), QVariant(entry.id + 0.5));
            QCOMPARE(cell(1, entry.id), QVariant(entry.id + 0.25));
            QCOMPARE(cell(2, entry.id), QVariant(0.0));
            QCOMPARE(cell(3, entry.id).userType(), int(QMetaType::Double));
        }
        QCOMPARE(cell(0, Solvent), QVariant(0.5));
        QCOMPARE(cell(1, Solvent), QVariant(0.0));
        QCOMPARE(cell(3, Solvent), QVariant(0.0));
        QCOMPARE(cell(2, SolB), QVariant(7.0));
        QCOMPARE(cell(0, SolB), QVariant(0));

        // Nothing read: no cell changes, and the views hear nothing.
        ::storeSpectrumSet(model, SpectrumSet());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(cell(0, DiffD), QVariant(DiffD + 0.5));
    }

    // The columns the CSV file is written from are the table's cells after the load: the set's
    // values where it loaded an entry (0 past a short file's end), the cells kept elsewhere,
    // edited or still holding the integer 0 of the start.
    void tableColumnsAreTheCells()
    {
        QStandardItemModel model(4, SpectrumCount);
        ::fillValueTable(model, QVariant(0));
        model.setData(model.index(1, catalogueEntry(SolB).column), -7.5, Qt::EditRole);
        model.setData(model.index(2, catalogueEntry(Solvent).column), 9.0, Qt::EditRole);
        SpectrumSet set;
        set.loaded[Solvent] = set.loaded[DiffD] = true;
        set.values[Solvent] = {0.5, 0.25};
        set.values[DiffD] = {1.0, 2.0, 3.0, 4.0};
        ::storeSpectrumSet(model, set);

        const TableColumns columns = ::tableColumns(model, set);
        for (int k = 0; k < SpectrumCount; ++k) {
            QCOMPARE(int(columns[size_t(k)].size()), 4);
            for (int i = 0; i < 4; ++i)
                QCOMPARE(columns[size_t(k)][size_t(i)],
                         model.data(model.index(i, k), Qt::DisplayRole).toDouble());
        }
        QCOMPARE(columns[size_t(catalogueEntry(SolB).column)][1], -7.5);
        QCOMPARE(columns[size_t(catalogueEntry(Solvent).column)][2], 0.0);
        QCOMPARE(columns[size_t(catalogueEntry(DiffD).column)][3], 4.0);
    }
};

QTEST_MAIN(ValueTableTest)
#include "tst_valuetable.moc"
