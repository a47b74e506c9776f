// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <cstdlib>
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>

// The icon the plot's legend shows beside an item's title, as the legend widget draws it; a null
// image when the item has no entry.
inline QImage legendIcon(QwtPlot& plot, QwtPlotItem* item)
{
    auto* legend = qobject_cast<QwtLegend*>(plot.legend());
    if (legend == nullptr)
        return QImage();
    auto* label = qobject_cast<QwtLegendLabel*>(legend->legendWidget(plot.itemToInfo(item)));
    return label != nullptr ? label->icon().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// A pixel of about that colour, at least half opaque (antialiased edges are lighter).
inline bool isOfColour(QRgb pixel, const QColor& colour)
{
    return qAlpha(pixel) >= 128 && std::abs(qRed(pixel) - colour.red()) <= 40 &&
           std::abs(qGreen(pixel) - colour.green()) <= 40 && std::abs(qBlue(pixel) - colour.blue()) <= 40;
}

// The smallest rectangle that holds every pixel of the colour; empty when there is none.
inline QRect colourBounds(const QImage& icon, const QColor& colour)
{
    QRect bounds;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (isOfColour(icon.pixel(x, y), colour))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A line of the colour across the icon: a row with the colour in three columns out of four (a
// symbol drawn over the line covers some), and the icon's top and bottom rows left clear, which a
// plain coloured square would fill.
inline bool drawsLineAcross(const QImage& icon, const QColor& colour)
{
    if (icon.isNull())
        return false;
    for (int x = 0; x < icon.width(); ++x)
        if (qAlpha(icon.pixel(x, 0)) != 0 || qAlpha(icon.pixel(x, icon.height() - 1)) != 0)
            return false;
    for (int y = 0; y < icon.height(); ++y) {
        int covered = 0;
        for (int x = 0; x < icon.width(); ++x)
            covered += isOfColour(icon.pixel(x, y), colour) ? 1 : 0;
        if (covered * 4 >= icon.width() * 3)
            return true;
    }
    return false;
}
