// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calibration/calibrationplot.h"
#include "ui_captureimage.h"

#include <QMainWindow>
#include <memory>

// The calibration program's window: the compute, show-graph and print buttons over the results
// panel. The plot is held by value but has no parent, so it is a window of its own.
class CaptureImage : public QMainWindow
{
    Q_OBJECT

  public:
    explicit CaptureImage(QWidget* parent = nullptr);
    ~CaptureImage() override;

    calibration::Plot& calibrationPlot() { return plot; }
    // Intercept then slope of the last complete mol/L calibration, or null before the first one.
    const long double* fitCoefficients() const { return coefficients.get(); }

  protected:
    // Closing the window ends the program: the plot window closes with it.
    void closeEvent(QCloseEvent* e) override;

  private slots:
    void on_pushButton_clicked();
    void on_pushButton_7_clicked();
    void on_pushButton_8_clicked();

  private:
    Ui::CaptureImage ui;
    std::unique_ptr<long double[]> coefficients;
    calibration::Plot plot;
};
