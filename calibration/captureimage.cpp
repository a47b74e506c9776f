// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/captureimage.h"

#include "calibration/calibrationreport.h"
#include "display/plotprint.h"
#include "shell/console.h"
#include "shell/screenfit.h"

#include <QPixmap>

CaptureImage::CaptureImage(QWidget* parent) : QMainWindow(parent)
{
    ui.setupUi(this);
    plot.setupPlot();
    ui.pushButton->setIcon(QIcon(QPixmap(QStringLiteral(":/print3.png"))));
    on_pushButton_8_clicked();
    on_pushButton_7_clicked();
    // Both windows open inside the screen, the plot (shown first) beside the window when there is
    // room.
    whenFirstShown(this, [this] {
        placeMainWindow(this, plot.size());
        if (plot.isVisible())
            placeBeside(&plot, this);
    });
}

CaptureImage::~CaptureImage() = default;

void CaptureImage::closeEvent(QCloseEvent* e)
{
    plot.close();
    QMainWindow::closeEvent(e);
}

void CaptureImage::on_pushButton_clicked()
{
    printPlotWithDialog(&plot, this);
}

void CaptureImage::on_pushButton_7_clicked()
{
    if (plot.isVisible()) {
        plot.hide();
    } else {
        plot.resize(600, 600);
        // No larger than the screen, and back inside it.
        keepOnScreen(&plot);
        plot.setTitle(QStringLiteral("Absorption en fonction de la concentration"));
        plot.show();
    }
    plot.replot();
}

void CaptureImage::on_pushButton_8_clicked()
{
    ui.textBrowser->clear();
    const CalibrationReport report = composeCalibrationReport(readCalibrationInputs(QString()));
    for (const QString& line : report.lines)
        appendRedLine(ui.textBrowser, line);
    // An incomplete computation leaves the stored fit and the plot as they were.
    if (!report.complete)
        return;
    coefficients.reset(new long double[2]{report.intercept, report.slope});
    const double* a = report.absorbances;
    plot.setCalibration(a[0], a[1], a[2], a[3], report.intercept, report.slope, report.concentration);
}
