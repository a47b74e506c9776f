// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration window in process, offscreen: its form, the computation behind the buttons, the
// plot window with its curves, scales and interaction, and printing through the real print dialog.
#include "calibration/captureimage.h"
#include "display/plotexport.h"
#include "examplereport.h"
#include "legendicon.h"
#include "modaldialog.h"
#include "plotpicture.h"
#include "screenplacement.h"
#include "shell/screenfit.h"
#ifdef Q_OS_UNIX
#include "specialfiles.h"
#endif
#include "spectrumfiles.h"
#include "textfile.h"
#include "tooltip.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_textlabel.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text_label.h>

namespace
{

// The panel's text as the list of lines written into it (each line ends with a line break).
QStringList panelLines(CaptureImage& window)
{
    // Reads the panel as plain text. Only one trailing line break is cut, because split would
    // otherwise add an empty string at the end and every line count would be one too high. A blank
    // last line written on purpose is still seen.
    QString text = window.findChild<QTextBrowser*>(QStringLiteral("textBrowser"))->toPlainText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The size each showing gives the plot window: 600 x 600, or the room of a smaller screen.
QSize shownPlotSize(QWidget& plot)
{
    // The frame margins are taken off the available area first, since the limit is meant for the
    // window with its frame. The smaller value is then taken for width and height separately: a
    // free area of 800 x 500 gives 600 x 500.
    return QSize(600, 600).boundedTo(availableArea(&plot).size().shrunkBy(windowFrameMargins(&plot)));
}

// Walks every text fragment of every block and stops at the first one that is not pure red. A
// block without text has no fragments, so an empty panel also passes; the tests therefore compare
// the lines of the panel as well.
bool panelIsAllRed(CaptureImage& window)
{
    QTextDocument* document = window.findChild<QTextBrowser*>(QStringLiteral("textBrowser"))->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().foreground().color() != QColor(255, 0, 0))
                return false;
        }
    }
    return true;
}

// Looks the button up by its object name in the form, so renaming a button there has to be
// followed here. The result is null when no push button has that name.
QPushButton* button(CaptureImage& window, const char* name)
{
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Returns the samples in the curve's own order and in axis units, not pixels. Comparing two of
// these lists uses the == of QPointF, which tolerates the last digits of rounding.
QVector<QPointF> points(const QwtPlotCurve* curve)
{
    QVector<QPointF> result;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        result.append(curve->sample(static_cast<int>(i)));
    return result;
}

// The pair holds the lower bound first. The bounds are those of the scale in use on that axis,
// whether it was set by a computation or by a direct call to setAxisScale.
QPair<double, double> scale(const calibration::Plot& plot, int axis)
{
    const QwtScaleDiv& div = plot.axisScaleDiv(axis);
    return {div.lowerBound(), div.upperBound()};
}

// Scales are compared up to the rounding of the line's ends.
bool scaleIs(const calibration::Plot& plot, int axis, double lower, double upper)
{
    // Order counts here: a scale with its ends swapped fails. The tolerance is absolute, which
    // suits bounds between 0 and 20, where the rounding of a double stays far below 1e-12.
    const QPair<double, double> s = scale(plot, axis);
    return qAbs(s.first - lower) < 1e-12 && qAbs(s.second - upper) < 1e-12;
}

// Filters by item type, so the statistics label, which is a plot item too, is not counted.
int curveCount(const calibration::Plot& plot)
{
    return plot.itemList(QwtPlotItem::Rtti_PlotCurve).size();
}

// Adds up the legend widgets of all items, not only of the curves. With three curves, a statistics
// label that gained a legend entry would make this 4 and fail the tests that expect 3.
int legendEntryCount(calibration::Plot& plot)
{
    auto* legend = qobject_cast<QwtLegend*>(plot.legend());
    int count = 0;
    for (QwtPlotItem* item : plot.itemList())
        count += legend->legendWidgets(plot.itemToInfo(item)).size();
    return count;
}

#ifndef Q_OS_WIN
// Windows's print dialog is the system's own, not a widget a test can answer: the tests that go
// through it run on the other systems.

// Presses the print dialog's accept button after pointing its file field at pdfPath, or cancels.
void answerPrintDialog(const QString& pdfPath, bool accept, bool* seen)
{
    // Has to be called before the click that opens the dialog, because that click only returns
    // once the dialog is closed. The arguments are captured by value since the answer runs after
    // this function has returned; the flag behind seen must live until the click is over.
    whenModal<QPrintDialog>([=](QPrintDialog* dialog) {
        *seen = true;
        // The flag is set before this branch, so a cancelled dialog also counts as seen. No field
        // is touched on the way out.
        if (!accept) {
            dialog->reject();
            return;
        }
        // The PDF entry of the printer list, whatever real printers the machine has.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        // If several entries contain "PDF" the last one stays selected; if none does, the current
        // choice is kept.
        for (int i = 0; i < printers->count(); ++i) {
            if (printers->itemText(i).contains(QStringLiteral("PDF")))
                printers->setCurrentIndex(i);
        }
        // The path is written after the printer is chosen, so nothing that choice does to the file
        // field can replace it.
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdfPath);
        // A click on the button goes through the dialog's own handling, as a user's would, instead
        // of closing it from outside.
        buttonWithRole(dialog, QDialogButtonBox::AcceptRole)->click();
    });
}
#endif

} // namespace

// Each test runs in a fresh temporary directory that is also the current directory. The window
// reads its input files from there when it is constructed and again when the compute button is
// pressed, so a test writes the files first and builds the window second. A test that writes none
// gets the window in its state before any computation.
class TestCaptureImage : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test calls initTestCase once before the tests, and init and cleanup around every test
    // function and every row of its data. No files pass from one row to the next.
    void initTestCase();
    void init();
    void cleanup();

    void formLayout();
    void startupWithAllFiles();
    void startupWithoutFiles();
    void recomputationReplacesTheCalibration_data();
    void recomputationReplacesTheCalibration();
    void failedRecomputationKeepsThePlot_data();
    void failedRecomputationKeepsThePlot();
#ifdef Q_OS_UNIX
    void specialFilesAreMissingFiles_data();
    void specialFilesAreMissingFiles();
#endif
    void statisticsLabelLeavesThePointsVisible_data();
    void statisticsLabelLeavesThePointsVisible();
    void legendIconsDrawTheCurves_data();
    void legendIconsDrawTheCurves();
    void showAndHide();
    void closingTheMainWindowEndsTheProgram();
#ifndef Q_OS_WIN
    void printToPdf_data();
    void printToPdf();
    void cancelledPrintPrintsNothing();
#endif
    // The rows come from a helper; they have to supply the columns typeIndex, typedName and format
    // that saveThroughShortcut fetches.
    void saveThroughShortcut_data() { addPictureFormatRows(); }
    void saveThroughShortcut();
    void copyThroughShortcut();
    void shortcutsNamedInTooltip();
    void readoutFollowsThePointer();
    void destroyedWhileReadingValues();
    void windowsOpenInsideTheScreen();

  private:
    // Held by pointer so that it can be destroyed and created anew between tests; destroying it
    // deletes the directory with all that the test wrote.
    std::unique_ptr<QTemporaryDir> workDir;
    QString previousDir;
};

void TestCaptureImage::initTestCase()
{
    // Resources linked in from a static library are not registered by themselves, so this runs
    // before the first window is built.
    Q_INIT_RESOURCE(calibration);
    // Saved before init changes the directory for the first time; cleanup returns here after each
    // test.
    previousDir = QDir::currentPath();
#ifdef Q_OS_WIN
    // Qt's offscreen platform has no system font on Windows and falls back on a 12 point one; the
    // sizes checked here are those of a desktop's 9 point font, as Windows and Linux give.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
#endif
}

void TestCaptureImage::init()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    // From here on, relative names such as 20.TXT lead into the temporary directory. When a check
    // in init fails, Qt Test does not run the test function, so no test writes its files into the
    // directory the program was started from.
    QVERIFY(QDir::setCurrent(workDir->path()));
}

void TestCaptureImage::cleanup()
{
    // The directory is left before it is deleted: Windows refuses to remove the current directory
    // of a running process, and later relative paths would lead nowhere.
    QDir::setCurrent(previousDir);
    workDir.reset();
}

// No input files are written, so this checks the form as it stands without a calibration. Widgets
// are found by object name, and their place is then checked through the layouts that hold them.
void TestCaptureImage::formLayout()
{
    CaptureImage window;
    QCOMPARE(window.objectName(), QStringLiteral("CaptureImage"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Trouver la concentration inconnue v1.0"));
    // Read without showing the window, so this is the size the form asks for, before any screen
    // can limit it.
    QCOMPARE(window.size(), QSize(527, 625));

    auto* central = window.centralWidget();
    QCOMPARE(central->objectName(), QStringLiteral("centralwidget"));
    auto* grid = qobject_cast<QGridLayout*>(central->layout());
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    QCOMPARE(grid->spacing(), 0);
    QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));

    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), tabs);
    QCOMPARE(tabs->font().pointSize(), 12);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tab_3"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Calculs et graphique"));

    auto* vbox = window.findChild<QVBoxLayout*>(QStringLiteral("vboxLayout"));
    QCOMPARE(vbox->spacing(), 3);
    auto* frame3 = window.findChild<QFrame*>(QStringLiteral("frame_3"));
    auto* frame6 = window.findChild<QFrame*>(QStringLiteral("frame_6"));
    QCOMPARE(vbox->itemAt(0)->widget(), frame3);
    QCOMPARE(vbox->itemAt(1)->widget(), frame6);
    for (QFrame* frame : {frame3, frame6}) {
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
        QCOMPARE(frame->layout()->spacing(), 3);
        QCOMPARE(frame->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    }

    auto* vertical = window.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    auto* horizontal = window.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout"));
    // The compute button has the full width on top; the show button and the print button share the
    // row below it, in that order.
    QCOMPARE(vertical->itemAt(0)->widget(), button(window, "pushButton_8"));
    QCOMPARE(vertical->itemAt(1)->layout(), horizontal);
    QCOMPARE(horizontal->itemAt(0)->widget(), button(window, "pushButton_7"));
    QCOMPARE(horizontal->itemAt(1)->widget(), button(window, "pushButton"));

    QCOMPARE(button(window, "pushButton_8")->text(), QStringLiteral("calculer la courbe"));
    QCOMPARE(button(window, "pushButton_7")->text(), QStringLiteral("Afficher le graphique"));
    QCOMPARE(button(window, "pushButton")->text(), QStringLiteral("Imprimer le graphique"));
    for (const char* name : {"pushButton_8", "pushButton_7", "pushButton"}) {
        QVERIFY(button(window, name)->font().bold());
        QCOMPARE(button(window, name)->font().pointSize(), 12);
    }
    QVERIFY(!button(window, "pushButton")->icon().isNull());
    QVERIFY(button(window, "pushButton_7")->icon().isNull());

    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
    QCOMPARE(browser->parentWidget(), frame6);
    QVERIFY(browser->isReadOnly());
    QCOMPARE(browser->font().pointSize(), 12);
}

void TestCaptureImage::startupWithAllFiles()
{
    // The values are the absorbances of the 0 %, 10 % and 20 % solutions and of the unknown one.
    // They lie on an exact line: the slope is (0.5 - 0.1) / 2.5 = 0.16, the intercept 0.1, and the
    // unknown concentration (0.18 - 0.1) / 0.16 = 0.5 mol/L.
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    QCOMPARE(panelLines(window), exampleReport());
    QVERIFY(panelIsAllRed(window));

    // Index 0 is the intercept and index 1 the slope. The pointer is null as long as no
    // computation has succeeded, so it is checked before it is read.
    const long double* coefficients = window.fitCoefficients();
    QVERIFY(coefficients);
    QCOMPARE(static_cast<double>(coefficients[0]), 0.1);
    QCOMPARE(static_cast<double>(coefficients[1]), 0.16);

    calibration::Plot& plot = window.calibrationPlot();
    QVERIFY(plot.isVisible());
    QCOMPARE(plot.size(), shownPlotSize(plot));
    QCOMPARE(plot.title().text(), QStringLiteral("Absorption en fonction de la concentration"));
    QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(),
             QStringLiteral("Concentration de la solution en mol/L"));
    QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QStringLiteral("Abs"));

    QCOMPARE(curveCount(plot), 3);
    // Qwt sorts the items by z value and, where that is equal, by the order in which they were
    // attached. It draws them in the same order, so this also fixes what lies on top: the unknown
    // point over the line, and the line over the crosses.
    const QList<QwtPlotItem*> curves = plot.itemList(QwtPlotItem::Rtti_PlotCurve);
    QCOMPARE(curves[0], plot.referenceCurve());
    QCOMPARE(curves[1], plot.regressionLineCurve());
    QCOMPARE(curves[2], plot.unknownCurve());
    QCOMPARE(plot.referenceCurve()->title().text(), QStringLiteral("Points des solutions de Référence"));
    QCOMPARE(plot.regressionLineCurve()->title().text(), QStringLiteral("Droite de régression linéaire"));
    QCOMPARE(plot.unknownCurve()->title().text(), QStringLiteral("Point de la solution Inconnue"));
    QCOMPARE(legendEntryCount(plot), 3);

    // The references sit at 0, 1.25 and 2.5 mol/L for 0 %, 10 % and 20 %.
    QCOMPARE(points(plot.referenceCurve()), (QVector<QPointF>{{0, 0.1}, {1.25, 0.3}, {2.5, 0.5}}));
    // Two samples are enough for a straight line: its values at the first and last reference, here
    // 0.1 and 0.1 + 0.16 x 2.5 = 0.5.
    QCOMPARE(points(plot.regressionLineCurve()), (QVector<QPointF>{{0, 0.1}, {2.5, 0.5}}));
    QCOMPARE(points(plot.unknownCurve()), (QVector<QPointF>{{0.5, 0.18}}));

    const QwtSymbol* cross = plot.referenceCurve()->symbol();
    QCOMPARE(cross->style(), QwtSymbol::XCross);
    QCOMPARE(cross->pen().color(), QColor(Qt::red));
    QCOMPARE(cross->size(), QSize(10, 10));
    const QwtSymbol* circle = plot.unknownCurve()->symbol();
    QCOMPARE(circle->style(), QwtSymbol::Ellipse);
    QCOMPARE(circle->pen().color(), QColor(Qt::blue));
    QCOMPARE(circle->size(), QSize(10, 10));
    // A Qwt curve joins its samples with lines unless told otherwise, so both point curves need
    // NoCurve to show their symbols alone.
    QCOMPARE(plot.referenceCurve()->style(), QwtPlotCurve::NoCurve);
    QCOMPARE(plot.unknownCurve()->style(), QwtPlotCurve::NoCurve);
    QCOMPARE(plot.regressionLineCurve()->style(), QwtPlotCurve::Lines);
    QVERIFY(!plot.regressionLineCurve()->symbol());
    QCOMPARE(plot.regressionLineCurve()->pen().color(), QColor(Qt::black));

    // The scales end exactly at the data and are not widened to round values; the absorbance axis
    // starts at 0.1, not at 0.
    QVERIFY(scaleIs(plot, QwtPlot::xBottom, 0.0, 2.5));
    QVERIFY(scaleIs(plot, QwtPlot::yLeft, 0.1, 0.5));

    // The picker and the panner are children of the canvas. More than one of either would mean
    // that a computation added new ones without removing the old.
    QCOMPARE(plot.canvas()->findChildren<QwtPlotPicker*>().size(), 1);
    QCOMPARE(plot.canvas()->findChildren<QwtPlotPanner*>().size(), 1);
    auto* picker = plot.canvas()->findChild<QwtPlotPicker*>();
    QCOMPARE(picker->trackerMode(), QwtPicker::AlwaysOn);
    QCOMPARE(picker->rubberBand(), QwtPicker::CrossRubberBand);
    QCOMPARE(picker->rubberBandPen().color(), QColor(Qt::green));
    QCOMPARE(picker->trackerPen().color(), QColor(Qt::black));
    // Starts as NoButton, so the check below can only pass if the panner really reports the middle
    // button.
    Qt::MouseButton panButton = Qt::NoButton;
    Qt::KeyboardModifiers panModifiers;
    plot.canvas()->findChild<QwtPlotPanner*>()->getMouseButton(panButton, panModifiers);
    QCOMPARE(panButton, Qt::MiddleButton);

    // The corner label of an exact line: R^2 of 1 and no uncertainty.
    QVERIFY(plot.statisticsLabel());
    QCOMPARE(plot.statisticsLabel()->text().text(),
             QStringLiteral("y = 0.16 x + 0.1\nR² = 1\nc = 0.5 mol/L, u(c) = 0 mol/L"));
}

void TestCaptureImage::startupWithoutFiles()
{
    CaptureImage window;
    // The reading stops at the first missing solution: after the heading there is a single error,
    // for 0 %, and none for the other absent files.
    QCOMPARE(panelLines(window),
             (QStringList{QStringLiteral("On récupère les valeurs en absorbance en 3018 cm-1"),
                          QStringLiteral("Erreur, la solution 0% n'a pas été trouvée")}));
    QVERIFY(panelIsAllRed(window));
    QVERIFY(!window.fitCoefficients());

    calibration::Plot& plot = window.calibrationPlot();
    QVERIFY(plot.isVisible());
    QCOMPARE(plot.size(), shownPlotSize(plot));
    QCOMPARE(curveCount(plot), 0);
    QCOMPARE(legendEntryCount(plot), 0);
    QVERIFY(!plot.statisticsLabel());
    // The scales of an empty plot. The 0 to 20 range is a percentage by volume, which is why the
    // axis title below still speaks of % and not of mol/L.
    QVERIFY(scaleIs(plot, QwtPlot::xBottom, 0.0, 20.0));
    QVERIFY(scaleIs(plot, QwtPlot::yLeft, 0.0, 1.0));
    QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(),
             QStringLiteral("Concentration de la solution en % de volume"));
    // Reading values and panning only come with the first successful computation; the empty plot
    // has neither.
    QVERIFY(plot.canvas()->findChildren<QwtPlotPicker*>().isEmpty());
    QVERIFY(plot.canvas()->findChildren<QwtPlotPanner*>().isEmpty());
}

void TestCaptureImage::recomputationReplacesTheCalibration_data()
{
    // a0, a10, a20 and au are the four absorbances written for the second computation. yMin and
    // yMax are the expected ends of the absorbance axis, which must hold the points and both ends
    // of the line.
    QTest::addColumn<double>("a0");
    QTest::addColumn<double>("a10");
    QTest::addColumn<double>("a20");
    QTest::addColumn<double>("au");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    // In the first row the mean absorbance is 0.366667 at 1.25 mol/L, so the intercept is 0.366667
    // - 0.16 x 1.25 = 0.166667 and c = (0.3 - 0.166667) / 0.16 = 0.833333. The uncertainty agrees
    // with the usual formula for a single reading: 0.1633 / 0.16 x sqrt(1 + 1/3 + 0.0556) = 1.203,
    // shown as 1.2.
    QTest::addColumn<QString>("label");
    // Fit a = 0.16, b = 1/6: the line's right end (0.566667) lies above the 20 % point.
    QTest::newRow("line above the top") << 0.1 << 0.5 << 0.5 << 0.3 << 0.1 << 0.5 + 0.4 / 6
                                        << "y = 0.16 x + 0.166667\nR² = 0.75\nc = 0.833333 mol/L, "
                                           "u(c) = 1.2 mol/L";
    // Fit a = 0.08, b = 0.8/3: the line's left end (0.266667) lies below the 0 % point.
    QTest::newRow("line below the bottom") << 0.3 << 0.3 << 0.5 << 0.4 << 0.8 / 3 << 0.5
                                           << "y = 0.08 x + 0.266667\nR² = 0.75\nc = 1.66667 mol/L, "
                                              "u(c) = 1.2 mol/L";
}

void TestCaptureImage::recomputationReplacesTheCalibration()
{
    QFETCH(double, a0);
    QFETCH(double, a10);
    QFETCH(double, a20);
    QFETCH(double, au);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(QString, label);

    // A first calibration with other values has to exist, so that the checks below can tell
    // replaced curves, scales and text from ones that were merely added or left over.
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    // Panning moves the scales; a new computation puts them back. A hidden plot stays hidden.
    plot.setAxisScale(QwtPlot::xBottom, 1.0, 3.5);
    // The plot is visible after construction, so this press hides it.
    button(window, "pushButton_7")->click();
    QVERIFY(!plot.isVisible());

    // Changing the files alone does nothing to an open window; they are read again when the
    // compute button is pressed.
    writeCalibrationFiles(QDir::current(), a0, a10, a20, au);
    button(window, "pushButton_8")->click();
    QVERIFY(!plot.isVisible());
    // 30 is the length of one complete report. A second report appended to the first would be
    // longer, so this also shows that the panel is emptied first.
    QCOMPARE(panelLines(window).size(), 30);
    QCOMPARE(panelLines(window)[1], QStringLiteral("Abs de 0% ==> ") + QString::number(a0));

    // The same counts as after one computation: the old curves, legend entries, picker, panner and
    // label must be gone, not lie hidden under the new ones.
    QCOMPARE(curveCount(plot), 3);
    QCOMPARE(legendEntryCount(plot), 3);
    QCOMPARE(plot.canvas()->findChildren<QwtPlotPicker*>().size(), 1);
    QCOMPARE(plot.canvas()->findChildren<QwtPlotPanner*>().size(), 1);
    QCOMPARE(plot.itemList(QwtPlotItem::Rtti_PlotTextLabel).size(), 1);

    QCOMPARE(points(plot.referenceCurve()), (QVector<QPointF>{{0, a0}, {1.25, a10}, {2.5, a20}}));
    const long double* c = window.fitCoefficients();
    // The end of the line is worked out in long double and rounded to double once, so no extra
    // rounding enters the expected value.
    QCOMPARE(points(plot.regressionLineCurve()),
             (QVector<QPointF>{{0, double(c[0])}, {2.5, double(c[0] + c[1] * 2.5L)}}));
    // The fitted line solved for the concentration: (absorbance - intercept) / slope. In the
    // second row this is (0.4 - 0.266667) / 0.08 = 1.66667.
    QCOMPARE(points(plot.unknownCurve()), (QVector<QPointF>{{double((au - c[0]) / c[1]), au}}));
    // The shift to 1.0 to 3.5 made above is undone.
    QVERIFY(scaleIs(plot, QwtPlot::xBottom, 0.0, 2.5));
    const QPair<double, double> y = scale(plot, QwtPlot::yLeft);
    QVERIFY(qAbs(y.first - yMin) < 1e-12);
    QVERIFY(qAbs(y.second - yMax) < 1e-12);
    QCOMPARE(plot.statisticsLabel()->text().text(), label);
}

void TestCaptureImage::failedRecomputationKeepsThePlot_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents"); // empty: the file is removed
    QTest::addColumn<double>("a0");           // with the other references at a0 when not 0.1
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("lineCount");
    // The four lines are the heading, the values for 0 % and 10 %, and the error.
    QTest::newRow("20 % missing") << "20.TXT" << QByteArray() << 0.1
                                  << "Erreur, la solution 20% n'a pas été trouvée" << 4;
    // The file exists but its only reading is at 3020, so the error speaks of a missing value and
    // not of a missing file. It comes fifth, after the heading and the three references.
    QTest::newRow("unknown without 3018")
        << "inconnu.TXT" << QByteArray("3020;0.2\n") << 0.1
        << "Erreur, la solution inconnue n'a pas de valeur en 3018 cm-1" << 5;
    // With the three references at 0.3 the fitted slope is 0, and the concentration would need a
    // division by it. This is only known after the fit, so the report is longer than in the other
    // rows when it ends with the error.
    QTest::newRow("zero slope")
        << QString() << QByteArray() << 0.3
        << "Erreur, la pente de la droite est nulle : la concentration inconnue ne peut "
           "pas être calculée"
        << 11;
}

void TestCaptureImage::failedRecomputationKeepsThePlot()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(double, a0);
    QFETCH(QString, lastLine);
    QFETCH(int, lineCount);

    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    // The address is kept to show later that the very same curve object is still there, not a new
    // one with equal samples.
    const QwtPlotCurve* curve = plot.referenceCurve();
    const QString label = plot.statisticsLabel()->text().text();

    // Exactly one fault is made for each row. The exact comparison with 0.1 works because the rows
    // use the same literal. It must come first: the zero slope row also has empty contents, but no
    // file name to remove.
    if (a0 != 0.1)
        writeCalibrationFiles(QDir::current(), a0, a0, a0, 0.18);
    else if (contents.isEmpty())
        QVERIFY(QFile::remove(file));
    else
        writeTextFile(file, contents);
    button(window, "pushButton_8")->click();

    const QStringList lines = panelLines(window);
    QCOMPARE(lines.size(), lineCount);
    QCOMPARE(lines.last(), lastLine);
    QVERIFY(panelIsAllRed(window));
    // The panel already shows the failure, while the coefficients, curves, scales and label all
    // still belong to the last successful computation. They have to stay in step, or the plot
    // would show a line other than the one the coefficients describe.
    QCOMPARE(static_cast<double>(window.fitCoefficients()[0]), 0.1);
    QCOMPARE(static_cast<double>(window.fitCoefficients()[1]), 0.16);
    QCOMPARE(plot.referenceCurve(), curve);
    QCOMPARE(points(plot.referenceCurve()), (QVector<QPointF>{{0, 0.1}, {1.25, 0.3}, {2.5, 0.5}}));
    QCOMPARE(points(plot.unknownCurve()), (QVector<QPointF>{{0.5, 0.18}}));
    QVERIFY(scaleIs(plot, QwtPlot::yLeft, 0.1, 0.5));
    QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(),
             QStringLiteral("Concentration de la solution en mol/L"));
    QCOMPARE(plot.statisticsLabel()->text().text(), label);
}

#ifdef Q_OS_UNIX
void TestCaptureImage::specialFilesAreMissingFiles_data()
{
    QTest::addColumn<Special>("kind");
    QTest::addColumn<QString>("name");
    // Only the first and the last solution are tried: one fails right after the heading, the other
    // once the references have been read.
    addHangingSpecialRows(QStringLiteral("0.TXT"));
    addHangingSpecialRows(QStringLiteral("inconnu.TXT"));
}

// A pipe or a device named like an input file hangs no start-up: it is reported as missing.
void TestCaptureImage::specialFilesAreMissingFiles()
{
    QFETCH(Special, kind);
    QFETCH(QString, name);
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    // The regular file has to go first, as a pipe or device cannot be created under a name already
    // taken.
    QVERIFY(QFile::remove(name));
    if (!makeSpecial(kind, name))
        QSKIP("this kind of file cannot be made here (a device needs root)");
    CaptureImage window;
    const QStringList lines = panelLines(window);
    QCOMPARE(lines.last(), name == "0.TXT"
                               ? QStringLiteral("Erreur, la solution 0% n'a pas été trouvée")
                               : QStringLiteral("Erreur, la solution inconnue n'a pas été trouvée"));
    // Whatever was read before the error must match the start of a complete report, however many
    // lines that is.
    QCOMPARE(lines.mid(0, lines.size() - 1), exampleReport().mid(0, lines.size() - 1));
    QVERIFY(!window.fitCoefficients());
}
#endif

void TestCaptureImage::statisticsLabelLeavesThePointsVisible_data()
{
    QTest::addColumn<QSize>("plotSize");
    QTest::addColumn<QVector<double>>("absorbances");
    QTest::addColumn<bool>("shown"); // false: shown only where it fits with the fonts at hand
    // Absorbances in the order 0 %, 10 %, 20 %, unknown. The fit has a slope of 0.0965 and an
    // intercept of about 0.0451, which puts the unknown at about 1.72 mol/L. A rising line like
    // this one leaves the top left corner free when the plot is large enough.
    const QVector<double> bench{0.04445, 0.16706, 0.2857, 0.21074};
    QTest::newRow("bench, window as shown") << QSize(600, 600) << bench << true;
    // In a small window the top left corner hides the unknown solution's point, or nothing fits.
    QTest::newRow("bench, small window") << QSize(380, 330) << bench << false;
    QTest::newRow("bench, smaller still") << QSize(300, 260) << bench << false;
    // A solvent reading far above the line puts its cross in the top left corner.
    QTest::newRow("solvent point high") << QSize(600, 600) << QVector<double>{0.5, -0.4, 0.55, 0.2} << true;
}

void TestCaptureImage::statisticsLabelLeavesThePointsVisible()
{
    QFETCH(QSize, plotSize);
    QFETCH(QVector<double>, absorbances);
    QFETCH(bool, shown);
    // In the row with the high solvent reading the fit is nearly flat, with a slope of 0.05 / 2.5
    // = 0.02, while the 0 % cross at 0.5 lies close to the top of the scale, which reaches 0.55.
    // The label has to find another place there.
    writeCalibrationFiles(QDir::current(), absorbances[0], absorbances[1], absorbances[2], absorbances[3]);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    plot.resize(plotSize);
    plot.grab(); // lays the plot out and draws it, which places the label

    // Where the label was drawn; an empty rectangle when it was left out.
    const QwtPlotTextLabel* label = plot.statisticsLabel();
    QVERIFY(label);
    // Repeats the steps by which Qwt places a text label when drawing it: the canvas area less the
    // margin, then the text's size aligned inside that area. The result is in canvas pixels, like
    // the point positions below.
    const int m = label->margin();
    const QRectF area = QRectF(plot.canvas()->contentsRect()).adjusted(m, m, -m, -m);
    const QRectF labelRect = label->textRect(area, label->text().textSize(plot.canvas()->font()));
    // Rows with shown set to false accept both results, a label that was placed or one that was
    // left out, since the fonts of the machine decide whether it fits.
    QVERIFY(!shown || !labelRect.isEmpty());
    QVERIFY(labelRect.isEmpty() || area.contains(labelRect));
    // Only the curves drawn as symbols are checked; the label may lie over the regression line.
    for (const QwtPlotCurve* curve : {plot.referenceCurve(), plot.unknownCurve()}) {
        for (const QPointF& p : points(curve)) {
            const QPointF centre(plot.transform(QwtPlot::xBottom, p.x()),
                                 plot.transform(QwtPlot::yLeft, p.y()));
            // The square covered by a 10 x 10 symbol, which reaches 5 pixels to each side of its
            // centre.
            const QRectF mark(centre - QPointF(5, 5), QSizeF(10, 10));
            QVERIFY2(!labelRect.intersects(mark),
                     qPrintable(QStringLiteral("point (%1, %2) under the label").arg(p.x()).arg(p.y())));
        }
    }
}

void TestCaptureImage::legendIconsDrawTheCurves_data()
{
    QTest::addColumn<int>("curve");     // 0 references, 1 line, 2 unknown
    // An invalid colour stands for something that must not be drawn, so one column says both
    // whether it is expected and in which colour.
    QTest::addColumn<QColor>("line");   // invalid: no line
    QTest::addColumn<QColor>("symbol"); // invalid: no symbol
    QTest::newRow("reference points: red crosses") << 0 << QColor() << QColor(Qt::red);
    QTest::newRow("regression line: black line") << 1 << QColor(Qt::black) << QColor();
    QTest::newRow("unknown point: blue circle") << 2 << QColor() << QColor(Qt::blue);
}

void TestCaptureImage::legendIconsDrawTheCurves()
{
    // The entries draw what the plot draws: the line, or the 10 x 10 symbol without a line.
    QFETCH(int, curve);
    QFETCH(QColor, line);
    QFETCH(QColor, symbol);
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    // The order must match the numbers in the curve column of the data.
    QwtPlotCurve* curves[] = {plot.referenceCurve(), plot.regressionLineCurve(), plot.unknownCurve()};
    const QImage icon = legendIcon(plot, curves[curve]);
    QVERIFY(!icon.isNull());
    // A curve has a pen even when its style draws no line. Searching for that pen's colour shows
    // that the icons of the two point curves have no line through them.
    const QColor pen = curves[curve]->pen().color();
    QCOMPARE(drawsLineAcross(icon, pen), line.isValid());
    if (symbol.isValid()) {
        // The symbol is 10 x 10; 9 to 12 leaves room for the pen's width and for smoothed edges.
        const QRect mark = colourBounds(icon, symbol);
        QVERIFY2(mark.width() >= 9 && mark.width() <= 12 && mark.height() >= 9 && mark.height() <= 12,
                 qPrintable(QStringLiteral("symbol %1 x %2").arg(mark.width()).arg(mark.height())));
    } else {
        QVERIFY(drawsLineAcross(icon, line));
    }
}

void TestCaptureImage::showAndHide()
{
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    QPushButton* show = button(window, "pushButton_7");
    QVERIFY(plot.isVisible());

    // A size that no showing would give, so the check after the second press proves that showing
    // sets the size anew.
    plot.resize(300, 200);
    show->click();
    QVERIFY(!plot.isVisible());
    QCOMPARE(window.size(), QSize(527, 625));
    show->click();
    QVERIFY(plot.isVisible());
    QCOMPARE(plot.size(), shownPlotSize(plot));

    // Closing the window hides it; the next press shows it again at its size.
    plot.resize(400, 400);
    // Closing must only hide the plot: the reference is used again below, and the next press has
    // to show the same object.
    QVERIFY(plot.close());
    QVERIFY(!plot.isVisible());
    show->click();
    QVERIFY(plot.isVisible());
    QCOMPARE(plot.size(), shownPlotSize(plot));
    QCOMPARE(plot.title().text(), QStringLiteral("Absorption en fonction de la concentration"));
}

void TestCaptureImage::closingTheMainWindowEndsTheProgram()
{
    // The last-window-closed rule only acts inside the event loop, so the window is closed from
    // within it; a safety timer ends the loop if the program would never quit.
    CaptureImage window;
    // The main window has to be visible, since the rule is about visible windows being closed.
    window.show();
    QVERIFY(window.calibrationPlot().isVisible());
    bool timedOut = false;
    // A timer of 0 fires once the event loop started by exec is running, which is when the close
    // has its effect.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer safety;
    safety.setSingleShot(true);
    // This ends the loop as well, so the flag is what tells a normal end from one forced after 10
    // seconds.
    connect(&safety, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::quit();
    });
    safety.start(10000);
    QApplication::exec();
    QVERIFY(!timedOut);
    // The plot was open when the main window closed and must have gone with it.
    QVERIFY(!window.calibrationPlot().isVisible());
}

#ifndef Q_OS_WIN
void TestCaptureImage::printToPdf_data()
{
    // The rows run the same printing with and without input files. The last two columns list texts
    // that must and must not be found in the PDF, so a title left over from the other state is
    // noticed.
    QTest::addColumn<bool>("computed");
    QTest::addColumn<QString>("bottomTitle");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");
    // Before a computation the empty 0 to 20 scale keeps the % title; the mol/L points bring the
    // mol/L title, on screen and on paper.
    QTest::newRow("before any computation")
        << false << QStringLiteral("Concentration de la solution en % de volume")
        << QStringList{QStringLiteral("Absorption en fonction de la concentration"), QStringLiteral("Abs")}
        << QStringList{QStringLiteral("mol/L"), QStringLiteral("Droite de régression linéaire")};
    QTest::newRow("after a computation")
        << true << QStringLiteral("Concentration de la solution en mol/L")
        << QStringList{QStringLiteral("Absorption en fonction de la concentration"),
                       QStringLiteral("Droite de régression linéaire"),
                       QStringLiteral("Point de la solution Inconnue"), QStringLiteral("R² = 1")}
        << QStringList{QStringLiteral("% de volume")};
}

void TestCaptureImage::printToPdf()
{
    QFETCH(bool, computed);
    QFETCH(QString, bottomTitle);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    // Without the tool the test fails instead of being skipped, so a machine that cannot check the
    // printed text does not pass unnoticed.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QFAIL("pdftotext (poppler-utils) is not installed: the printed text cannot be read");

    if (computed)
        writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), bottomTitle);
    QCOMPARE(plot.axisWidget(QwtPlot::xBottom)->title().text(), bottomTitle);
    plot.hide(); // printed whether shown or not
    const QString pdf = QDir::current().filePath(QStringLiteral("calibration.pdf"));
    bool seen = false;
    // Set up before the click, which does not return until the print dialog has been answered.
    answerPrintDialog(pdf, true, &seen);
    button(window, "pushButton")->click();
    QVERIFY(seen);
    // A missing file has a size of 0, so this checks both that the PDF exists and that it is more
    // than an empty shell.
    QVERIFY(QFileInfo(pdf).size() > 1000);

    QProcess process;
    // The dash sends the extracted text to standard output instead of a file.
    process.start(pdftotext, {pdf, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Finding the words also shows that they were printed as text and not as an image of the plot.
    // On failure the whole extracted text is reported.
    QVERIFY2(text.contains(bottomTitle), qPrintable(text));
    for (const QString& expected : printed)
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString& absent : notPrinted)
        QVERIFY2(!text.contains(absent), qPrintable(absent));
}
#endif

#ifndef Q_OS_WIN
void TestCaptureImage::cancelledPrintPrintsNothing()
{
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    const QString pdf = QDir::current().filePath(QStringLiteral("cancelled.pdf"));
    bool seen = false;
    answerPrintDialog(pdf, false, &seen);
    button(window, "pushButton")->click();
    QVERIFY(seen);
    QVERIFY(!QFile::exists(pdf));
    // The file pattern also catches a PDF written under some other name than the one asked for.
    QCOMPARE(QDir::current().entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList());
    QCOMPARE(curveCount(window.calibrationPlot()), 3);
}
#endif

void TestCaptureImage::saveThroughShortcut()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, typedName);
    QFETCH(QString, format);
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    // Listed before saving, so that the comparison at the end allows exactly one new file next to
    // the inputs.
    const QStringList inputs = QDir::current().entryList(QDir::Files);

    QString proposed;
    // The proposed name is read before fillSaveDialog types over it. Capturing by reference works
    // because the local variables outlive the key press during which the dialog is answered.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        proposed = QDir(dialog->directory())
                       .filePath(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
        fillSaveDialog(dialog, typeIndex, typedName);
    });
    QVERIFY(pressInPlotWindow(plot, Qt::Key_S));
    const QString proposedName = QStringLiteral("Absorption en fonction de la concentration.png");
    QCOMPARE(proposed, QDir::current().absoluteFilePath(proposedName));

    // The name expected on disk: the proposal when nothing was typed, the typed name as it is when
    // it contains a dot, and otherwise the typed name with the format added, so that "curve" saved
    // as pdf becomes "curve.pdf".
    const QString name = typedName.isEmpty()                    ? proposedName
                         : typedName.contains(QLatin1Char('.')) ? typedName
                                                                : typedName + QLatin1Char('.') + format;
    // The helper returns a description of what is wrong with the picture, and an empty string when
    // nothing is.
    const QString problem = pictureFileProblem(name, format, plot.size(), plot.logicalDpiX());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList expectedFiles = inputs;
    expectedFiles << name;
    // The new name was added at the end, while the directory listing is in order of name.
    expectedFiles.sort();
    QCOMPARE(QDir::current().entryList(QDir::Files), expectedFiles);
    if (format == QLatin1String("pdf") && PdfTextReadable) {
        const QString text = pdfText(name);
        for (const char* expected :
             {"Absorption en fonction de la concentration", "Concentration de la solution en mol/L",
              "Droite de régression linéaire"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
}

void TestCaptureImage::copyThroughShortcut()
{
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    // Emptied first, so a picture left there earlier cannot make the test pass.
    QApplication::clipboard()->clear();
    QVERIFY(pressInPlotWindow(plot, Qt::Key_C));
    const QImage image = QApplication::clipboard()->image();
    QCOMPARE(image.size(), plot.size() * 2);
    // On white: the blue circle of the unknown solution is there, at twice its size on screen.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::white));
    // transform counts from the canvas, so the canvas position is added to get a point of the
    // whole plot; doubling it then gives the pixel in the picture.
    const QPoint circle(qRound(plot.canvas()->x() + plot.transform(QwtPlot::xBottom, 0.5)) * 2,
                        qRound(plot.canvas()->y() + plot.transform(QwtPlot::yLeft, 0.18)) * 2);
    // The circle is 20 pixels wide in the picture, so reaching 14 to each side takes it in with 4
    // to spare. Only pure blue counts, not blended edge pixels, hence a low limit instead of the
    // full outline.
    int blue = 0;
    for (int y = circle.y() - 14; y <= circle.y() + 14; ++y)
        for (int x = circle.x() - 14; x <= circle.x() + 14; ++x)
            blue += QColor(image.pixel(x, y)) == QColor(Qt::blue) ? 1 : 0;
    QVERIFY2(blue > 20, qPrintable(QString::number(blue)));
}

// The plot's title and legend name both keys; over the canvas no tooltip hides the points.
void TestCaptureImage::shortcutsNamedInTooltip()
{
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    // The cast gives both entries the same type, which the braces need to form one list.
    for (QWidget* part : {static_cast<QWidget*>(plot.titleLabel()), static_cast<QWidget*>(plot.legend())}) {
        const QString tip = toolTipShownAt(part, part->rect().center());
        QVERIFY2(tip.contains(QStringLiteral("Ctrl+S")) && tip.contains(QStringLiteral("Ctrl+C")),
                 qPrintable(tip));
    }
    // An empty string means that no tooltip came up.
    QCOMPARE(toolTipShownAt(plot.canvas(), plot.canvas()->rect().center()), QString());
}

// While the pointer is over the plot, a line below the legend reads the point nearest it along
// the axis and the line there, as the system writes numbers; it is blank elsewhere, keeps its
// height, and is blank in pictures.
void TestCaptureImage::readoutFollowsThePointer()
{
    // The expected texts use decimal commas, so the default locale is set to French before the
    // window is built and put back at the end for the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    calibration::Plot& plot = window.calibrationPlot();
    // Pixel positions from transform and the canvas geometry only mean something once the plot has
    // been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QWidget* canvas = plot.canvas();
    const QRect canvasBefore = canvas->geometry();
    // The blank line is a space, not an empty text: Qwt gives an empty footer no room, and the
    // canvas would change its height each time the pointer came or went.
    QCOMPARE(plot.footer().text(), QStringLiteral(" "));
    // Sends the move straight to the canvas, without a button pressed. The height is always the
    // middle of the canvas, so only the concentration can decide which point is read.
    const auto moveTo = [&](double concentration) {
        const QPoint pos(qRound(plot.transform(QwtPlot::xBottom, concentration)), canvas->height() / 2);
        QMouseEvent move(QEvent::MouseMove, pos, canvas->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    };
    // From 1.1 the 10 % reference at 1.25 is 0.15 away and the unknown at 0.5 is 0.6 away, so the
    // reference is read.
    moveTo(1.1);
    QCOMPARE(plot.footer().text(), QStringLiteral("1,25 mol/L : 10% 0,3 ; droite 0,3"));
    // From 0.6 the unknown is 0.1 away and the next reference 0.65. The unknown has a question
    // mark where a reference shows its percentage.
    moveTo(0.6);
    QCOMPARE(plot.footer().text(), QStringLiteral("0,5 mol/L : ? % 0,18 ; droite 0,18"));
    moveTo(0.1);
    QCOMPARE(plot.footer().text(), QStringLiteral("0 mol/L : 0% 0,1 ; droite 0,1"));
    // Lets any layout request still waiting be carried out, so that a canvas resized by the new
    // footer text would show up in the comparison.
    QApplication::processEvents();
    QCOMPARE(canvas->geometry(), canvasBefore);

    const QString pdf = QDir::current().filePath(QStringLiteral("plot.pdf"));
    QString error;
    QVERIFY2(savePlotPicture(&plot, pdf, &error), qPrintable(error));
    // The comparison respects case: "droite" occurs in the readout, while the legend entry begins
    // with "Droite" and does not match.
    QVERIFY(!PdfTextReadable || !pdfText(pdf).contains(QStringLiteral("droite")));
    // Saving blanks the readout for the picture only; on screen it has to be back afterwards.
    QCOMPARE(plot.footer().text(), QStringLiteral("0 mol/L : 0% 0,1 ; droite 0,1"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    QCOMPARE(plot.footer().text(), QStringLiteral(" "));
    QLocale::setDefault(previous);
}

// A window destroyed while its plot shows the values under the pointer (a test, a program ended
// without its windows being closed first) takes the plot down whole: the plot's hiding must not
// reach a plot that is half gone.
void TestCaptureImage::destroyedWhileReadingValues()
{
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    // Held by pointer so that the test itself decides when the window is destroyed.
    auto window = std::make_unique<CaptureImage>();
    calibration::Plot& plot = window->calibrationPlot();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QWidget* canvas = plot.canvas();
    const QPoint pos(qRound(plot.transform(QwtPlot::xBottom, 1.1)), canvas->height() / 2);
    QMouseEvent move(QEvent::MouseMove, pos, canvas->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    // Makes sure that a value is being read at the moment of destruction. From 1.1 the nearest
    // point is 1.25, whose text starts with 1 whether the locale writes a comma or a point.
    QVERIFY(plot.footer().text().startsWith(QStringLiteral("1")));
    // Nothing is compared after this: the test passes if the destruction runs through without a
    // crash.
    window.reset();
}

// Both windows open inside the screen the test runs on (offscreen, or a 1366x768 or a 1920x1080
// screen at 200 % when the test runs again on them), the plot beside the window when there is
// room, every caption whole.
void TestCaptureImage::windowsOpenInsideTheScreen()
{
    writeCalibrationFiles(QDir::current(), 0.1, 0.3, 0.5, 0.18);
    CaptureImage window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    calibration::Plot& plot = window.calibrationPlot();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QApplication::processEvents();
    // The sizes are those the two windows ask for when the screen has room. The helper returns one
    // text per fault, so an empty list means that both are well placed.
    const QStringList faults = placementFaults(&window, &plot, QSize(527, 625), QSize(600, 600));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    const QStringList cut = cutButtons(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

    // Shown again after it was moved partly off the screen, it is back inside.
    plot.hide();
    // Puts the top left corner 100 pixels inside the bottom right corner of the free area, which
    // leaves most of the plot outside. It is moved while hidden, so the press that follows is what
    // must bring it back.
    plot.move(availableArea(&plot).bottomRight() - QPoint(100, 100));
    button(window, "pushButton_7")->click();
    // frameGeometry includes the title bar and borders, so these have to be on the screen too.
    QVERIFY(availableArea(&plot).contains(plot.frameGeometry()));
}

// Creates the QApplication and runs the private slots as tests. The include that follows is needed
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestCaptureImage)
#include "tst_captureimage.moc"
