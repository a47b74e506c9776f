// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/csvexport.h"
#include "dataset/loader.h"
#include "dataset/valuetable.h"
#include "shell/startuptrace.h"
#include "shell/velmont.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>

void VelMont::createValueTable()
{
    valueModel = new QStandardItemModel(PointCount, SpectrumCount);
    for (const CatalogueEntry& entry : catalogue())
        valueModel->setHeaderData(entry.column, Qt::Horizontal, tr(entry.header), Qt::EditRole);
    for (int i = 0; i < PointCount; ++i)
        valueModel->setHeaderData(i, Qt::Vertical, QString::number(wavenumberOfPoint(i)), Qt::EditRole);
    ui.tableView->setModel(valueModel);
    ui.tableView->setItemDelegate(&delegate);
    fillValueTable(*valueModel, QVariant(0));
}

void VelMont::loadSpectra()
{
    plot.setAxisScale(QwtPlot::xBottom, 4400, 450);
    plot.setAxisScale(QwtPlot::yLeft, -10, 10);
    plot.deleteCurves();
    plot.createCurves();

    const SpectrumSet set = readSpectrumSet();
    plot.setVerticalRange(set.yMin, set.yMax);
    for (const CatalogueEntry& entry : catalogue()) {
        std::vector<double> ordinates = set.values[entry.id];
        for (size_t i = 0; i < ordinates.size(); ++i)
            ordinates[i] = plotOrdinate(entry.id, static_cast<int>(i), ordinates[i]);
        plot.setOrdinates(entry.id, std::move(ordinates));
    }
    // A loaded entry's column is rewritten whole; a missing file's column keeps what it held.
    if (valueModel)
        storeSpectrumSet(*valueModel, set);

    showLoadedSpectra();
    for (const QString& line : gridWarningLines(set))
        appendRed(line);
    markStartup("csv");
    exportValueTable(set);
}

void VelMont::exportValueTable(const SpectrumSet& set)
{
    // A start in a folder without data/ is a normal one (the first save creates it): the table then
    // holds only the zeros of the start, and there is nothing to report.
    if (!valueModel || !QFileInfo(QString::fromUtf8(CsvPath)).dir().exists())
        return;
    QString reason;
    // The table as the load left it, from the values it stored there rather than cell by cell.
    const QByteArray text = csvText(tableColumns(*valueModel, set), valueModel->rowCount());
    if (!writeCsvFile(QString::fromUtf8(CsvPath), text, &reason)) {
        for (const QString& line : csvFailureLines(reason))
            appendRed(line);
    }
}
