// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/velmont.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <qwt_plot_curve.h>

// A load of the given data: each entry's ordinates are zeros but for what `fill` writes into
// them, the vertical range is yMin..yMax, and the window then ends the load as loadSpectra does
// (showLoadedSpectra: axis, picker, shown flags, rescale and a new zoomer). The curves are
// rebuilt first, as by every load.
inline void loadInto(VelMont& w, double yMin, double yMax,
                     const std::function<void(SpectrumId, std::vector<double>&)>& fill = {})
{
    display::Plot& plot = seam(w).plot();
    plot.deleteCurves();
    plot.createCurves();
    if (fill) {
        for (const CatalogueEntry& entry : catalogue()) {
            std::vector<double> ordinates(PointCount, 0.0);
            fill(entry.id, ordinates);
            plot.setOrdinates(entry.id, ordinates);
        }
    }
    plot.setVerticalRange(yMin, yMax);
    seam(w).showLoadedSpectra();
}

// A single sharp band: one point of the given height on a flat baseline.
inline std::function<void(SpectrumId, std::vector<double>&)> bandOn(SpectrumId target, int wavenumber,
                                                                    double height)
{
    return [=](SpectrumId id, std::vector<double>& p) {
        if (id == target)
            p[size_t(pointOfWavenumber(wavenumber))] = height;
    };
}

inline QPushButton* buttonOf(VelMont& w, SpectrumId id)
{
    return w.findChild<QPushButton*>(QLatin1String(catalogueEntry(id).button));
}
