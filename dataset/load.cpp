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
    plot.yMin = 0.0;
    plot.yMax = 0.0;
    plot.pointCount = PointCount;
    plot.deleteCurves();
    plot.createCurves();

    const SpectrumSet set = readSpectrumSet();
    plot.yMin = set.yMin;
    plot.yMax = set.yMax;
    for (int k = 0; k < SpectrumCount; ++k) {
        const SpectrumId id = static_cast<SpectrumId>(k);
        double* ordinates = plot.ordinatesOf(id);
        if (!ordinates)
            continue;
        const std::vector<double>& values = set.values[id];
        for (size_t i = 0; i < values.size(); ++i)
            ordinates[i] = plotOrdinate(id, static_cast<int>(i), values[i]);
    }
    // A loaded entry's column is rewritten whole; a missing file's column keeps what it held.
    if (valueModel)
        storeSpectrumSet(*valueModel, set);

    showLoadedSpectra();
    for (const QString& line : gridWarningLines(set))
        appendRed(line);
    markStartup("csv");
    exportValueTable();
}

void VelMont::exportValueTable()
{
    // A start in a folder without data/ is a normal one (the first save creates it): the table then
    // holds only the zeros of the start, and there is nothing to report.
    if (!valueModel || !QFileInfo(QString::fromUtf8(CsvPath)).dir().exists())
        return;
    QString reason;
    if (!writeCsvFile(QString::fromUtf8(CsvPath), csvText(*valueModel), &reason)) {
        for (const QString& line : csvFailureLines(reason))
            appendRed(line);
    }
}
