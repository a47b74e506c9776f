#pragma once

#include "shell/velmont.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <qwt_plot_curve.h>

// Gives the window's plot data the way a load leaves it: the arrays (allocated here when the
// window has not loaded yet), the vertical range, the cursor picker, the shown flags applied to
// the curves, the rescale and a new zoomer. `fill` writes the ordinates of one entry.
inline void loadInto(VelMont& w, double yMin, double yMax,
                     const std::function<void(SpectrumId, double*)>& fill = {})
{
    seam(w).plot().createCurves();
    for (int k = 0; k < SpectrumCount; ++k) {
        const SpectrumId id = spectrumAtStorage(k);
        double* p = seam(w).plot().ordinatesOf(id);
        std::fill(p, p + seam(w).plot().pointCount, 0.0);
        if (fill)
            fill(id, p);
    }
    seam(w).plot().yMin = yMin;
    seam(w).plot().yMax = yMax;
    seam(w).setupCursorPicker();
    for (int k = 0; k < SpectrumCount; ++k) {
        QwtPlotCurve* curve = seam(w).plot().curves[k];
        if (seam(w).shown()[k] == 1) {
            curve->attach(&seam(w).plot());
            curve->setVisible(true);
        } else {
            curve->detach();
            curve->setVisible(false);
        }
    }
    seam(w).plot().replot();
    w.on_pushButton_18_clicked();
    w.resetZoomer();
    w.on_pushButton_18_clicked();
    seam(w).plot().replot();
}

// Point index of a wavenumber on the 1976-point grid.
inline int pointOf(int wavenumber)
{
    return (4400 - wavenumber) / 2;
}

// A single sharp band: one point of the given height on a flat baseline.
inline std::function<void(SpectrumId, double*)> bandOn(SpectrumId target, int wavenumber, double height)
{
    return [=](SpectrumId id, double* p) {
        if (id == target)
            p[pointOf(wavenumber)] = height;
    };
}

inline QPushButton* buttonOf(VelMont& w, SpectrumId id)
{
    return w.findChild<QPushButton*>(QLatin1String(catalogueEntry(id).button));
}
