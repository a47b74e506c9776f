// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom, cursor picker, rescale and printing.
#include "displayfixture.h"
#include "modaldialog.h"
#include "plotpicture.h"
#include "textfile.h"
#include "velmontseam.h"

#include "display/plotprint.h"
#include "display/zoomer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <map>
#include <qwt_plot_marker.h>
#include <qwt_plot_picker.h>

namespace
{

struct Range {
    double xFrom, xTo, yFrom, yTo;
};

// The axes as they are set, whether or not the plot has been redrawn since.
Range axes(display::Plot& plot)
{
    plot.updateAxes();
    const QwtScaleDiv& x = plot.axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv& y = plot.axisScaleDiv(QwtPlot::yLeft);
    return {x.lowerBound(), x.upperBound(), y.lowerBound(), y.upperBound()};
}

bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

bool sameRange(const Range& a, const Range& b)
{
    return near(a.xFrom, b.xFrom) && near(a.xTo, b.xTo) && near(a.yFrom, b.yFrom) && near(a.yTo, b.yTo);
}

// A move with the left button held. QTest moves a widget's pointer through the platform
// cursor, which does not reach the canvas reliably offscreen, so the event is sent directly.
void dragMove(QWidget* canvas, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, canvas->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
}

// Drags with the left button across the canvas, as a user zooming into a rectangle.
void dragOnCanvas(QWidget* canvas, QPoint from, QPoint to)
{
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    dragMove(canvas, (from + to) / 2);
    dragMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
}

void rightClick(QWidget* canvas, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(canvas, Qt::RightButton, modifiers, QPoint(50, 50));
}

int countPages(const QString& pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    if (!pdf.startsWith("%PDF"))
        return -1;
    // Page objects, not the page tree (/Type /Pages); the file holds binary streams too.
    return int(QString::fromLatin1(pdf.constData(), pdf.size())
                   .count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// A text file of the whole grid whose ordinates run evenly from `from` to `to`.
QByteArray rampFile(double from, double to)
{
    QByteArray text;
    for (int i = 0; i < PointCount; ++i)
        text += QByteArray::number(4400 - 2 * i) + ';' + QByteArray::number(from + (to - from) * i / 1975.0) +
                '\n';
    return text;
}

[[maybe_unused]] QStringList filesIn(const QString& path)
{
    return QDir(path).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

class ZoomPrintTest : public QObject
{
    Q_OBJECT

  private slots:
    void init()
    {
        folder.reset(new WorkDir);
        QVERIFY(folder->isValid());
    }
    void cleanup() { folder.reset(); }

    void zoomerSettings();
    void mouseZoomAndBackToBase();
    void rightButtonZoomsOutWithoutAMenu();
    void rescaleLeavesTheZoomStack();
    void zoomBaseFollowsEachLoad();
    void zoomBaseAfterLoadingFiles();
    void rescaleBeforeAnyLoadDoesNothing();
    void oneCursorPickerAfterSeveralLoads();
    void readoutFollowsThePointer_data();
    void readoutFollowsThePointer();
    void printToPdf_data();
    void printToPdf();
    // Windows's print dialog is the system's own, not a widget a test can answer.
#ifndef Q_OS_WIN
    void printDialogCancelled();
    void printDialogAcceptedToFile();
    void printDialogProposesTheTitle();
#endif

  private:
    void showPlot(VelMont& w)
    {
        seam(w).ui().pushButton_5->click();
        QVERIFY(QTest::qWaitForWindowExposed(&seam(w).plot()));
    }
    std::unique_ptr<WorkDir> folder;
};

void ZoomPrintTest::zoomerSettings()
{
    VelMont w;
    loadInto(w, -0.1, 1.2);
    Zoomer* zoomer = seam(w).zoomer();
    QVERIFY(zoomer != nullptr);
    QCOMPARE(zoomer->parent(), static_cast<QObject*>(seam(w).plot().canvas()));
    QCOMPARE(zoomer->xAxis(), int(QwtPlot::xBottom));
    QCOMPARE(zoomer->yAxis(), int(QwtPlot::yLeft));
    QVERIFY(zoomer->isEnabled());
    QCOMPARE(zoomer->rubberBand(), QwtPicker::RectRubberBand);
    QCOMPARE(zoomer->rubberBandPen().color(), QColor(Qt::green));
    QCOMPARE(zoomer->trackerMode(), QwtPicker::ActiveOnly);
    QCOMPARE(zoomer->trackerPen().color(), QColor(Qt::white));
    QCOMPARE(zoomer->zoomRectIndex(), 0u);
    const QRectF base = zoomer->zoomBase().normalized();
    QVERIFY(near(base.left(), 450.0) && near(base.right(), 4400.0));
    QVERIFY(near(base.top(), -0.1) && near(base.bottom(), 1.2));

    QwtPicker* cursor = seam(w).cursorPicker();
    QVERIFY(cursor != nullptr);
    QCOMPARE(cursor->rubberBand(), QwtPicker::CrossRubberBand);
    QCOMPARE(cursor->trackerMode(), QwtPicker::AlwaysOn);
    QCOMPARE(cursor->rubberBandPen().color(), QColor(Qt::green));
    QCOMPARE(cursor->trackerPen().color(), QColor(Qt::black));
    QCOMPARE(cursor->parent(), static_cast<QObject*>(seam(w).plot().canvas()));
}

void ZoomPrintTest::mouseZoomAndBackToBase()
{
    VelMont w;
    loadInto(w, -0.1, 1.2);
    showPlot(w);
    const Range full{4400.0, 450.0, -0.1, 1.2};
    QVERIFY(sameRange(axes(seam(w).plot()), full));

    QWidget* canvas = seam(w).plot().canvas();
    dragOnCanvas(canvas, QPoint(100, 100), QPoint(300, 250));
    const Range zoomed = axes(seam(w).plot());
    QCOMPARE(seam(w).zoomer()->zoomRectIndex(), 1u);
    // Still falling from left to right, and inside the full range.
    QVERIFY(zoomed.xFrom > zoomed.xTo);
    QVERIFY(zoomed.xFrom < 4400.0 && zoomed.xTo > 450.0);
    QVERIFY(zoomed.yFrom > -0.1 && zoomed.yTo < 1.2);

    dragOnCanvas(canvas, QPoint(50, 50), QPoint(200, 200));
    QCOMPARE(seam(w).zoomer()->zoomRectIndex(), 2u);
    rightClick(canvas);
    QVERIFY(sameRange(axes(seam(w).plot()), zoomed));
    rightClick(canvas, Qt::ControlModifier);
    QVERIFY(sameRange(axes(seam(w).plot()), full));
}

void ZoomPrintTest::rightButtonZoomsOutWithoutAMenu()
{
    // The plot window has keyboard shortcuts for its picture, and no context menu: the right
    // button keeps going back one zoom step.
    VelMont w;
    loadInto(w, -0.1, 1.2);
    showPlot(w);
    QWidget* canvas = seam(w).plot().canvas();
    dragOnCanvas(canvas, QPoint(100, 100), QPoint(300, 250));
    QCOMPARE(seam(w).zoomer()->zoomRectIndex(), 1u);

    // The click, then the context menu request a platform sends with it. A menu that opened would
    // be closed again by the timer, and counted.
    bool menuShown = false;
    QTimer::singleShot(0, [&menuShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    rightClick(canvas);
    const QPoint at(50, 50);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
    QApplication::sendEvent(canvas, &request);
    QCoreApplication::processEvents();
    QCOMPARE(seam(w).zoomer()->zoomRectIndex(), 0u);
    QVERIFY(sameRange(axes(seam(w).plot()), Range{4400.0, 450.0, -0.1, 1.2}));
    QVERIFY(!menuShown);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

void ZoomPrintTest::rescaleLeavesTheZoomStack()
{
    VelMont w;
    loadInto(w, -0.1, 1.2);
    showPlot(w);
    QWidget* canvas = seam(w).plot().canvas();
    dragOnCanvas(canvas, QPoint(100, 100), QPoint(300, 250));
    const Range first = axes(seam(w).plot());
    dragOnCanvas(canvas, QPoint(50, 50), QPoint(200, 200));
    QVERIFY(!sameRange(axes(seam(w).plot()), first));

    seam(w).ui().pushButton_18->click();
    QVERIFY(sameRange(axes(seam(w).plot()), Range{4400.0, 450.0, -0.1, 1.2}));
    rightClick(canvas);
    QVERIFY(sameRange(axes(seam(w).plot()), first));
}

void ZoomPrintTest::zoomBaseFollowsEachLoad()
{
    // A first load with a wide range, a zoom, then a load with a narrower range: zooming out
    // must come back to the new data's range, not to the one of the first load.
    VelMont w;
    loadInto(w, -2.0, 3.0);
    showPlot(w);
    dragOnCanvas(seam(w).plot().canvas(), QPoint(100, 100), QPoint(300, 250));
    loadInto(w, 0.0, 0.8);
    QCOMPARE(seam(w).zoomer()->zoomRectIndex(), 0u);
    dragOnCanvas(seam(w).plot().canvas(), QPoint(100, 100), QPoint(300, 250));
    rightClick(seam(w).plot().canvas(), Qt::ControlModifier);
    QVERIFY(sameRange(axes(seam(w).plot()), Range{4400.0, 450.0, 0.0, 0.8}));
}

void ZoomPrintTest::zoomBaseAfterLoadingFiles()
{
    // Two loads of the solvent's text file through the window, the second one after a zoom and
    // with other ordinates: each load brings the full range of its own data back, and the shown
    // solvent stays shown on the new curves.
    QVERIFY(writeTextFile(QStringLiteral("data/0.TXT"), rampFile(-0.1, 1.2)));
    VelMont w;
    seam(w).ui().pushButton_6->click();
    w.loadSpectra();
    QVERIFY(near(seam(w).plot().verticalRange().minValue(), -0.1));
    QVERIFY(near(seam(w).plot().verticalRange().maxValue(), 1.2));
    QVERIFY(seam(w).plot().curveOf(Solvent)->isVisible());
    showPlot(w);
    const Range full{4400.0, 450.0, -0.1, 1.2};
    QVERIFY(sameRange(axes(seam(w).plot()), full));
    QWidget* canvas = seam(w).plot().canvas();
    dragOnCanvas(canvas, QPoint(100, 100), QPoint(300, 250));
    QVERIFY(!sameRange(axes(seam(w).plot()), full));
    rightClick(canvas, Qt::ControlModifier);
    QVERIFY(sameRange(axes(seam(w).plot()), full));

    dragOnCanvas(canvas, QPoint(100, 100), QPoint(300, 250));
    QVERIFY(writeTextFile(QStringLiteral("data/0.TXT"), rampFile(-0.5, 0.6)));
    w.loadSpectra();
    QwtPlotCurve* solvent = seam(w).plot().curveOf(Solvent);
    QCOMPARE(solvent->plot(), static_cast<QwtPlot*>(&seam(w).plot()));
    QVERIFY(solvent->isVisible());
    const Range second{4400.0, 450.0, -0.5, 0.6};
    QVERIFY(sameRange(axes(seam(w).plot()), second));
    QCOMPARE(seam(w).zoomer()->zoomRectIndex(), 0u);
    dragOnCanvas(canvas, QPoint(100, 100), QPoint(300, 250));
    QVERIFY(!sameRange(axes(seam(w).plot()), second));
    rightClick(canvas, Qt::ControlModifier);
    QVERIFY(sameRange(axes(seam(w).plot()), second));
}

void ZoomPrintTest::rescaleBeforeAnyLoadDoesNothing()
{
    VelMont w;
    seam(w).plot().deleteCurves();
    seam(w).plot().setAxisScale(QwtPlot::xBottom, 3000.0, 2000.0);
    seam(w).plot().setAxisScale(QwtPlot::yLeft, 0.25, 0.5);
    seam(w).plot().setVerticalRange(-3.0, 3.0);
    seam(w).ui().pushButton_18->click();
    QVERIFY(sameRange(axes(seam(w).plot()), Range{3000.0, 2000.0, 0.25, 0.5}));
}

void ZoomPrintTest::oneCursorPickerAfterSeveralLoads()
{
    VelMont w;
    for (int load = 0; load < 3; ++load) {
        w.loadSpectra();
        loadInto(w, 0.0, 1.0);
        seam(w).setupCursorPicker();
    }
    QwtPlotPicker* const picker = seam(w).cursorPicker();
    int pickers = 0;
    int zoomers = 0;
    for (QwtPlotPicker* p : seam(w).plot().canvas()->findChildren<QwtPlotPicker*>()) {
        if (dynamic_cast<Zoomer*>(p))
            ++zoomers;
        else
            ++pickers;
    }
    QCOMPARE(pickers, 1);
    QCOMPARE(zoomers, 1);
    QCOMPARE(seam(w).cursorPicker(), picker);
    QCOMPARE(seam(w).plot().canvas()->findChild<Zoomer*>(), seam(w).zoomer());
}

void ZoomPrintTest::readoutFollowsThePointer_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("at3018");
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France)
                            << "3018 cm-1 : 10% 0,16706 ; ? % 0,21074 ; 20% 0,2857";
    QTest::newRow("C") << QLocale::c() << "3018 cm-1 : 10% 0.16706 ; ? % 0.21074 ; 20% 0.2857";
}

// While the pointer is over the plot, the main window's status bar reads the shown curves at the
// grid point nearest it, beside the reception's message, which stays; leaving the plot clears it.
void ZoomPrintTest::readoutFollowsThePointer()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, at3018);
    const QLocale previous;
    QLocale::setDefault(locale);
    VelMont w;
    const int point = pointOfWavenumber(3018);
    loadInto(w, 0.0, 1.0, [point](SpectrumId id, std::vector<double>& p) {
        const std::map<SpectrumId, double> at3018 = {
            {Solvent, 0.9}, {Ref10, 0.16706}, {Unknown, 0.21074}, {Ref20, 0.2857}};
        if (at3018.count(id))
            p[size_t(point)] = at3018.at(id);
    });
    // Shown in another order than the catalogue's; the solvent stays hidden.
    for (SpectrumId id : {Ref20, Ref10, Unknown})
        buttonOf(w, id)->click();
    w.show();
    showPlot(w);
    w.statusBar()->showMessage(QStringLiteral("Réception en cours : 12 octets reçus"));
    auto* readout = w.statusBar()->findChild<QLabel*>(QStringLiteral("valueReadout"));
    QVERIFY(readout);
    QVERIFY(!readout->isVisible());

    display::Plot& plot = seam(w).plot();
    QWidget* canvas = plot.canvas();
    const auto moveTo = [&](double wavenumber) {
        // A pixel spans several points of the grid on this scale: the pointer's position is exact.
        const QPointF pos(plot.transform(QwtPlot::xBottom, wavenumber), canvas->height() / 2);
        QMouseEvent move(QEvent::MouseMove, pos, canvas->mapToGlobal(pos.toPoint()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    };
    moveTo(3018.0);
    QCOMPARE(readout->text(), at3018);
    QVERIFY(readout->isVisible());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Réception en cours : 12 octets reçus"));
    // The pointer between two points of the grid reads the nearer one.
    moveTo(3018.9);
    QCOMPARE(readout->text(), at3018);
    moveTo(3014.0);
    QCOMPARE(readout->text(), QStringLiteral("3014 cm-1 : 10% 0 ; ? % 0 ; 20% 0"));
    // The picker's own coordinates beside the pointer stay on.
    QCOMPARE(seam(w).cursorPicker()->trackerMode(), QwtPicker::AlwaysOn);
    // All fourteen, in catalogue order.
    for (const CatalogueEntry& entry : catalogue())
        if (seam(w).shownFlag(entry.id) == 0)
            buttonOf(w, entry.id)->click();
    moveTo(3018.0);
    QVERIFY2(readout->text().startsWith(QStringLiteral("3018 cm-1 : Background 0 ; Cuve vide 0 ; 0% 0") +
                                        locale.decimalPoint() + "9 ; 10% 0"),
             qPrintable(readout->text()));
    QVERIFY2(readout->text().endsWith(QStringLiteral("; C - CCL4 0 ; D - CCL4 0")),
             qPrintable(readout->text()));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    QVERIFY(!readout->isVisible());
    QCOMPARE(readout->text(), QString());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Réception en cours : 12 octets reçus"));
    QLocale::setDefault(previous);
}

void ZoomPrintTest::printToPdf_data()
{
    QTest::addColumn<bool>("withCurves");
    QTest::newRow("curves and a peak marker") << true;
    QTest::newRow("no curve shown") << false;
}

void ZoomPrintTest::printToPdf()
{
    QFETCH(bool, withCurves);
    VelMont w;
    loadInto(w, 0.0, 0.6, bandOn(DiffA, 1378, 0.5));
    if (withCurves) {
        seam(w).ui().pushButton->click();
        seam(w).ui().pushButton_4->click();
        seam(w).ui().pushButton_6->click();
        QCOMPARE(seam(w).plot().itemList(QwtPlotItem::Rtti_PlotMarker).size(), 1);
    }
    w.updatePlotTitle();
    const QString pdf = folder->path() + QStringLiteral("/plot.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    renderPlotToPrinter(&seam(w).plot(), &printer);
    QCOMPARE(countPages(pdf), 1);
    QVERIFY(QFileInfo(pdf).size() > 1000);

    // Title, axis titles, legend and marker labels are on the page.
    if (!PdfTextReadable)
        return;
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Nombre d'onde (cm-1)")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("A ou T")));
    if (withCurves) {
        QVERIFY(text.contains(QStringLiteral("Sol CCL4 + Sol A-CCL4")));
        QVERIFY(text.contains(QStringLiteral("A - CCL4")));
        QVERIFY(text.contains(QStringLiteral("0%")));
        QVERIFY(text.contains(QStringLiteral("1378")));
    } else {
        QVERIFY(text.contains(QStringLiteral("Spectres IR des solutions")));
        QVERIFY(!text.contains(QStringLiteral("CCL4")));
    }
}

#ifndef Q_OS_WIN
void ZoomPrintTest::printDialogCancelled()
{
    VelMont w;
    loadInto(w, 0.0, 1.0);
    seam(w).ui().pushButton_7->click();
    const Range before = axes(seam(w).plot());
    const QString title = seam(w).plot().title().text();
    const QStringList filesBefore = filesIn(folder->path());

    bool answered = false;
    whenModal<QPrintDialog>(
        [&answered](QPrintDialog* dialog) {
            QAbstractButton* cancel = buttonWithRole(dialog, QDialogButtonBox::RejectRole);
            if (cancel)
                cancel->click();
            else
                dialog->reject();
            answered = cancel != nullptr;
        },
        &w);
    QVERIFY(!printPlotWithDialog(&seam(w).plot(), &w));
    QVERIFY(answered);
    QVERIFY(sameRange(axes(seam(w).plot()), before));
    QCOMPARE(seam(w).plot().title().text(), title);
    QCOMPARE(filesIn(folder->path()), filesBefore);

    // The same through the window's button, which opens the dialog with the window as parent.
    bool openedByButton = false;
    whenModal<QPrintDialog>(
        [&](QPrintDialog* dialog) {
            openedByButton = dialog->parentWidget() == &w;
            buttonWithRole(dialog, QDialogButtonBox::RejectRole)->click();
        },
        &w);
    QTest::mouseClick(seam(w).ui().pushButton_15, Qt::LeftButton);
    QVERIFY(openedByButton);
    QCOMPARE(filesIn(folder->path()), filesBefore);
}
#endif

#ifndef Q_OS_WIN
void ZoomPrintTest::printDialogAcceptedToFile()
{
    VelMont w;
    loadInto(w, 0.0, 1.0);
    seam(w).ui().pushButton_9->click();
    const QString pdf = folder->path() + QStringLiteral("/imprime.pdf");

    bool toFile = false;
    whenModal<QPrintDialog>(
        [&](QPrintDialog* dialog) {
            // Print to a PDF file, never to a real printer the machine may have.
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            if (printers && fileName) {
                for (int i = printers->count() - 1; i >= 0 && !toFile; --i) {
                    printers->setCurrentIndex(i);
                    toFile = fileName->isEnabled();
                }
            }
            if (!toFile) {
                dialog->reject();
                return;
            }
            fileName->setText(pdf);
            buttonWithRole(dialog, QDialogButtonBox::AcceptRole)->click();
        },
        &w);
    const bool printed = printPlotWithDialog(&seam(w).plot(), &w);
    QVERIFY2(toFile, "the print dialog offers no printing to a PDF file");
    QVERIFY(printed);
    QCOMPARE(countPages(pdf), 1);
}

// The print job is named after the plot; printing to a file proposes a PDF of that name in the
// working folder, not the home folder's print.pdf.
void ZoomPrintTest::printDialogProposesTheTitle()
{
    VelMont w;
    loadInto(w, 0.0, 1.0);
    seam(w).ui().pushButton_9->click();
    seam(w).ui().pushButton_7->click();
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Sol 10% + Sol 20%"));
    QString documentName;
    QString proposed;
    whenModal<QPrintDialog>(
        [&](QPrintDialog* dialog) {
            documentName = dialog->printer()->docName();
            if (auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                proposed = fileName->text();
            dialog->reject();
        },
        &w);
    QTest::mouseClick(seam(w).ui().pushButton_15, Qt::LeftButton);
    QCOMPARE(documentName, QStringLiteral("Sol 10% + Sol 20%"));
    // With printers, the printer stays chosen and Qt's dialog proposes its own place for a file;
    // the test machines have none.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        QCOMPARE(proposed, QDir::current().absoluteFilePath(QStringLiteral("Sol 10% + Sol 20%.pdf")));
}
#endif

QTEST_MAIN(ZoomPrintTest)
#include "test_zoomprint.moc"
