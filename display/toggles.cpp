// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plottitle.h"
#include "shell/velmont.h"

#include <QPushButton>

// Shows and hides spectra from their buttons and brings up the plot. The slot of a spectrum button
// passes its fixed id to toggleSpectrum, which flips that spectrum's flag and then brings the
// curve, the button's caption and the title in line with it. The title is rebuilt from the flags,
// so updatePlotTitle has to run after the flip.
void VelMont::updatePlotTitle()
{
    std::array<bool, SpectrumCount> flags{};
    for (const CatalogueEntry& entry : catalogue())
        flags[static_cast<size_t>(entry.id)] = shownFlag(entry.id) == 1;
    plot.setTitle(plotTitleFor(flags));
}

void VelMont::toggleSpectrum(SpectrumId id)
{
    // Before the first load there is no curve to show: nothing changes, not even the caption.
    if (!plot.hasData())
        return;

    const CatalogueEntry& entry = catalogueEntry(id);
    int& flag = shownFlagOf(id);
    // Any value other than 1 counts as hidden and becomes 1.
    flag = flag == 1 ? 0 : 1;
    // Shown again, the curve comes last: on top of the others and at the end of the legend.
    plot.setCurveShown(id, flag == 1);
    // The button is looked up by object name; when none matches, only the caption change is
    // skipped.
    if (auto* button = findChild<QPushButton*>(QLatin1String(entry.button)))
        button->setText(QString::fromUtf8(flag == 1 ? entry.onCaption : entry.offCaption));
    updatePlotTitle();
    plot.replot();
    // A toggle opens a hidden plot, even when it has just switched a curve off.
    if (plot.isHidden())
        on_pushButton_5_clicked();
    if (isDerived(id))
        updatePeakMarkers();
}

void VelMont::on_pushButton_5_clicked()
{
    updatePlotTitle();
    plot.show();
    plot.replot();
    // show() alone would leave an already visible plot behind other windows.
    plot.raise();
}

// The name follows the pattern by which Qt can connect slots automatically: its middle part must
// match the button's object name.
void VelMont::on_pushButton_6_clicked()
{
    toggleSpectrum(Solvent);
}
void VelMont::on_pushButton_7_clicked()
{
    toggleSpectrum(Ref10);
}
void VelMont::on_pushButton_8_clicked()
{
    toggleSpectrum(Unknown);
}
void VelMont::on_pushButton_9_clicked()
{
    toggleSpectrum(Ref20);
}
void VelMont::on_pushButton_10_clicked()
{
    toggleSpectrum(SolA);
}
void VelMont::on_pushButton_11_clicked()
{
    toggleSpectrum(SolB);
}
void VelMont::on_pushButton_12_clicked()
{
    toggleSpectrum(SolC);
}
void VelMont::on_pushButton_13_clicked()
{
    toggleSpectrum(SolD);
}
void VelMont::on_pushButton_4_clicked()
{
    toggleSpectrum(DiffA);
}
void VelMont::on_pushButton_14_clicked()
{
    toggleSpectrum(DiffB);
}
void VelMont::on_pushButton_19_clicked()
{
    toggleSpectrum(DiffC);
}
void VelMont::on_pushButton_20_clicked()
{
    toggleSpectrum(DiffD);
}
void VelMont::on_pushButton_16_clicked()
{
    toggleSpectrum(Background);
}
void VelMont::on_pushButton_17_clicked()
{
    toggleSpectrum(EmptyCell);
}
