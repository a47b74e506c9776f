#pragma once

#include "shell/velmont.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <qwt_plot_curve.h>

// A load of the given data: the plot's arrays hold zeros but for what `fill` writes into each
// entry's ordinates, the vertical range is yMin..yMax, and the window then ends the load as
// loadSpectra does (showLoadedSpectra: axis, picker, shown flags, rescale and a new zoomer).
// The curves are rebuilt first, as by every load.
inline void loadInto(VelMont& w, double yMin, double yMax,
                     const std::function<void(SpectrumId, double*)>& fill = {})
{
    display::Plot& plot = seam(w).plot();
    plot.deleteCurves();
    plot.createCurves();
    if (fill) {
        for (const CatalogueEntry& entry : catalogue())
            fill(entry.id, plot.ordinatesOf(entry.id));
    }
    plot.yMin = yMin;
    plot.yMax = yMax;
    seam(w).showLoadedSpectra();
}

// A single sharp band: one point of the given height on a flat baseline.
inline std::function<void(SpectrumId, double*)> bandOn(SpectrumId target, int wavenumber, double height)
{
    return [=](SpectrumId id, double* p) {
        if (id == target)
            p[pointOfWavenumber(wavenumber)] = height;
    };
}

inline QPushButton* buttonOf(VelMont& w, SpectrumId id)
{
    return w.findChild<QPushButton*>(QLatin1String(catalogueEntry(id).button));
}
