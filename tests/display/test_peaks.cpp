// SPDX-License-Identifier: GPL-3.0-or-later
// Peak finding: the band windows, the acceptance rules and the markers on the plot.
#include "displayfixture.h"
#include "velmontseam.h"

#include "display/peaksearch.h"

#include <QPushButton>
#include <qwt_plot_marker.h>
#include <vector>

namespace
{

// Lists what is attached, so a marker that was created but not placed is absent. The type filter
// makes the downcast valid, and the markers stay the plot's own.
QList<QwtPlotMarker*> attachedMarkers(display::Plot& plot)
{
    QList<QwtPlotMarker*> markers;
    for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotMarker))
        markers << static_cast<QwtPlotMarker*>(item);
    return markers;
}

} // namespace

// Checks which peak markers the plot shows after button clicks and loads. Each test loads made-up
// spectra with a band at a known wavenumber, clicks the peak button and the curve buttons in
// varying order, and reads back the attached markers. The clicks start a search by themselves; a
// new load does not, so a test that needs a search after one calls updatePeakMarkers().
class PeaksTest : public QObject
{
    Q_OBJECT

  private slots:
    void init()
    {
        folder.reset(new WorkDir);
        QVERIFY(folder->isValid());
    }
    void cleanup() { folder.reset(); }

    void markerForOneDifferenceSpectrum();
    void twoDifferenceSpectraShowNoMarker();
    void buttonTwiceLeavesNoMarker();
    void noMarkerWithoutDifferenceOrData();
    void loadKeepsMarkers();

  private:
    std::unique_ptr<WorkDir> folder;
};

void PeaksTest::markerForOneDifferenceSpectrum()
{
    VelMont w;
    loadInto(w, 0.0, 0.5, bandOn(DiffA, 1378, 0.5));
    // The result is the wavenumber of the peak, or -1 when the range has none, as in the flat
    // DiffB.
    QCOMPARE(w.findPeak(DiffA, 1370, 1385, 0.2), 1378);
    QCOMPARE(w.findPeak(DiffB, 1370, 1385, 0.2), -1);

    seam(w).ui().pushButton->click();
    QCOMPARE(seam(w).peaksEnabled(), 1);
    QCOMPARE(seam(w).ui().pushButton->text(), QStringLiteral("* Trouver les principaux pics *"));
    // The search is on, but no difference spectrum is shown yet.
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());

    // Showing the curve places the marker without a second press of the peak button.
    seam(w).ui().pushButton_4->click();
    const QList<QwtPlotMarker*> markers = attachedMarkers(seam(w).plot());
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers[0], seam(w).plot().peakMarker(0));
    QCOMPARE(markers[0]->xValue(), 1378.0);
    QCOMPARE(markers[0]->label().text(), QStringLiteral("1378"));
}

void PeaksTest::twoDifferenceSpectraShowNoMarker()
{
    VelMont w;
    // Points run from 4400 down in steps of 2, so 1378 is point (4400 - 1378) / 2 = 1511 and 1716
    // is point 1342.
    loadInto(w, 0.0, 0.5, [](SpectrumId id, std::vector<double>& p) {
        if (id == DiffA)
            p[size_t(pointOfWavenumber(1378))] = 0.5;
        if (id == DiffB)
            p[size_t(pointOfWavenumber(1716))] = 0.4; // ketone window 1700..1725
    });
    seam(w).ui().pushButton->click();
    seam(w).ui().pushButton_4->click();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    // The second difference spectrum takes away the marker of the first and gets none itself.
    seam(w).ui().pushButton_14->click();
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());
    // With DiffA hidden again, DiffB's band is marked.
    seam(w).ui().pushButton_4->click();
    const QList<QwtPlotMarker*> markers = attachedMarkers(seam(w).plot());
    QCOMPARE(markers.size(), 1);
    // A marker's number follows the band's window, not the order of appearance: 3 here, 0 for the
    // band at 1378.
    QCOMPARE(markers[0], seam(w).plot().peakMarker(3));
    QCOMPARE(markers[0]->label().text(), QStringLiteral("1716"));
}

void PeaksTest::buttonTwiceLeavesNoMarker()
{
    VelMont w;
    loadInto(w, 0.0, 0.5, bandOn(DiffC, 1100, 0.6)); // ether window
    // The curve is shown before the search is switched on, the reverse of the first test; both
    // orders must give the marker.
    seam(w).ui().pushButton_19->click();
    seam(w).ui().pushButton->click();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    QCOMPARE(attachedMarkers(seam(w).plot())[0]->xValue(), 1100.0);
    seam(w).ui().pushButton->click();
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());
    QCOMPARE(seam(w).peaksEnabled(), 0);
    QCOMPARE(seam(w).ui().pushButton->text(), QStringLiteral("Trouver les principaux pics"));
}

void PeaksTest::noMarkerWithoutDifferenceOrData()
{
    VelMont w;
    // Peaks on before any data: markers are created but none is placed.
    seam(w).plot().deleteCurves();
    seam(w).ui().pushButton->click();
    QVERIFY(seam(w).plot().peakMarker(7) != nullptr);
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());

    // A band in a measured spectrum is not searched.
    loadInto(w, 0.0, 0.5, bandOn(SolA, 1378, 0.5));
    seam(w).ui().pushButton_10->click();
    // Searches outright, so the missing marker is the outcome of a search and not of its absence.
    w.updatePeakMarkers();
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());
}

void PeaksTest::loadKeepsMarkers()
{
    VelMont w;
    loadInto(w, 0.0, 0.5, bandOn(DiffD, 1740, 0.5)); // ester window 1735..1750
    seam(w).ui().pushButton->click();
    seam(w).ui().pushButton_20->click();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    // New data do not move the markers until the next search.
    loadInto(w, 0.0, 0.5, bandOn(DiffD, 1020, 0.5));
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    QCOMPARE(attachedMarkers(seam(w).plot())[0]->xValue(), 1740.0);
    // The same marker count before and after shows that the old one was moved or replaced, not
    // joined by a second.
    w.updatePeakMarkers();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    QCOMPARE(attachedMarkers(seam(w).plot())[0]->xValue(), 1020.0);
}

QTEST_MAIN(PeaksTest)
#include "test_peaks.moc"
