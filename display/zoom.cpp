// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plotprint.h"
#include "display/plotreadout.h"
#include "display/readout.h"
#include "display/zoomer.h"
#include "shell/velmont.h"

#include <QPen>
#include <QStack>
#include <QStatusBar>
#include <qwt_picker_machine.h>
#include <qwt_plot_picker.h>

namespace
{

// The read-out at a wavenumber: the grid point nearest it, and there the value of each shown
// curve, in catalogue order, under its name in the value table.
QString spectrumReadout(const display::Plot& plot, const VelMont& window, double wavenumber)
{
    const int point = nearestPointOfWavenumber(wavenumber);
    QVector<ReadoutValue> values;
    if (plot.hasData()) {
        for (const CatalogueEntry& entry : catalogue())
            if (window.shownFlag(entry.id) == 1)
                values.append({QString::fromUtf8(entry.header),
                               plot.ordinatesOf(entry.id)[static_cast<size_t>(point)]});
    }
    return readoutText(QString::number(wavenumberOfPoint(point)) + QStringLiteral(" cm-1"), values,
                       QLocale());
}

} // namespace

void VelMont::showLoadedSpectra()
{
    plot.setAxisScale(QwtPlot::yLeft, plot.verticalRange().minValue(), plot.verticalRange().maxValue());
    setupCursorPicker();
    // The curves are new: a shown spectrum stays shown across loads through its flag.
    if (plot.hasData()) {
        for (int k = 0; k < SpectrumCount; ++k) {
            const SpectrumId id = spectrumAtStorage(k);
            plot.setCurveShown(id, shownFlag(id) == 1);
        }
    }
    plot.replot();
    on_pushButton_18_clicked();
    resetZoomer();
    on_pushButton_18_clicked();
    plot.replot();
}

void VelMont::resetZoomer()
{
    if (zoomer != nullptr) {
        zoomer->setEnabled(false);
        zoomer->zoom(0);
        delete zoomer;
        zoomer = nullptr;
    }
    zoomer = new Zoomer(QwtPlot::xBottom, QwtPlot::yLeft, plot.canvas());
    zoomer->setRubberBand(QwtPicker::RectRubberBand);
    zoomer->setRubberBandPen(QPen(Qt::green));
    zoomer->setTrackerMode(QwtPicker::ActiveOnly);
    zoomer->setTrackerPen(QPen(Qt::white));
    zoomer->setEnabled(true);
    zoomer->zoom(0);

    // Zooming out ends at the data's vertical range, whatever the axis showed before. The base
    // replaces the whole stack: setZoomBase() would join it with the axes left by the previous
    // zoomer and keep them as a first zoom step, so that zooming out would not come back to
    // the range of the data just loaded.
    const QRectF base = zoomer->zoomBase();
    QStack<QRectF> stack;
    const QwtInterval range = plot.verticalRange();
    stack.push(QRectF(base.left(), range.minValue(), base.width(), range.maxValue() - range.minValue()));
    zoomer->setZoomStack(stack, 0);
}

void VelMont::setupCursorPicker()
{
    // One picker for the life of the window: a second one would draw a second read-out.
    if (cursorPicker != nullptr)
        return;
    cursorPicker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::CrossRubberBand,
                                     QwtPicker::AlwaysOn, plot.canvas());
    // A point that follows the pointer while the left button is held.
    cursorPicker->setStateMachine(new QwtPickerDragPointMachine());
    cursorPicker->setRubberBandPen(QPen(Qt::green));
    cursorPicker->setRubberBand(QwtPicker::CrossRubberBand);
    cursorPicker->setTrackerPen(QPen(Qt::black));

    // Beside the picker's coordinates, the status bar reads the shown curves at the grid point
    // nearest the pointer; a widget of its own, so that the reception's messages keep their place.
    auto* readout = new ReadoutLabel(statusBar());
    readout->setObjectName(QStringLiteral("valueReadout"));
    statusBar()->addPermanentWidget(readout);
    followPointer(
        &plot, [this](double x) { return spectrumReadout(plot, *this, x); },
        [readout](const QString& text) { readout->showText(text); });
}

void VelMont::on_pushButton_18_clicked()
{
    if (!plot.hasData())
        return;
    plot.setAxisScale(QwtPlot::xBottom, 4400.0, 450.0);
    plot.setAxisScale(QwtPlot::yLeft, plot.verticalRange().minValue(), plot.verticalRange().maxValue());
    plot.replot();
}

void VelMont::on_pushButton_15_clicked()
{
    printPlotWithDialog(&plot, this);
}
