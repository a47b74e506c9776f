// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibrationstats.h"

#include "calibration/calibrationreport.h"

#include <cmath>

CalibrationStatistics calibrationStatistics(const double* x, const double* y, int n, double slope,
                                            double intercept, double y0)
{
    CalibrationStatistics s;
    s.slope = slope;
    s.intercept = intercept;

    double xMean = 0.0, yMean = 0.0;
    for (int i = 0; i < n; ++i) {
        xMean += x[i];
        yMean += y[i];
    }
    xMean /= n;
    yMean /= n;

    double residualSquares = 0.0, totalSquares = 0.0, xSquares = 0.0, yLargest = 0.0;
    for (int i = 0; i < n; ++i) {
        yLargest = std::fmax(yLargest, std::fabs(y[i]));
        const double residual = y[i] - (slope * x[i] + intercept);
        residualSquares += residual * residual;
        totalSquares += (y[i] - yMean) * (y[i] - yMean);
        xSquares += (x[i] - xMean) * (x[i] - xMean);
    }

    // Points that all lie on the line leave no residual to compare: R^2 is then 1.
    s.rSquared = totalSquares > 0.0 ? 1.0 - residualSquares / totalSquares : 1.0;
    s.residualSd = n > 2 ? std::sqrt(residualSquares / (n - 2)) : 0.0;
    // The absorbances carry six significant digits: a scatter this far below them is the fit's
    // own rounding, and points on an exact line must show no uncertainty.
    if (s.residualSd <= 1e-12 * yLargest)
        s.residualSd = 0.0;
    s.concentration = (y0 - intercept) / slope;

    const int replicates = 1;
    const double spread = (y0 - yMean) * (y0 - yMean) / (slope * slope * xSquares);
    s.uncertainty = s.residualSd / std::fabs(slope) * std::sqrt(1.0 / replicates + 1.0 / n + spread);
    return s;
}

QString calibrationLabelText(const CalibrationStatistics& statistics)
{
    const QString sign = statistics.intercept < 0.0 ? QStringLiteral(" - ") : QStringLiteral(" + ");
    return QStringLiteral("y = %1 x%2%3\nR² = %4\nc = %5 mol/L, u(c) = %6 mol/L")
        .arg(formatReportNumber(statistics.slope), sign, formatReportNumber(std::fabs(statistics.intercept)),
             formatReportNumber(statistics.rSquared), formatReportNumber(statistics.concentration),
             QString::number(statistics.uncertainty, 'g', 3));
}
