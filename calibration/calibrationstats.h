// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Quality of a straight calibration line y = slope.x + intercept through n reference points, and
// the standard uncertainty of a concentration read back from one measured absorbance.
struct CalibrationStatistics {
    double slope = 0.0;
    double intercept = 0.0;
    double rSquared = 0.0;      // 1 - residual sum of squares / total sum of squares
    double residualSd = 0.0;    // s_y, with n - 2 degrees of freedom
    double concentration = 0.0; // x0 = (y0 - intercept) / slope
    double uncertainty = 0.0;   // s_x0 for one measurement of y0 (inverse prediction)
};

// x and y hold n >= 3 reference points; slope and intercept are the fitted line's; y0 is the
// absorbance of the unknown solution, measured once. The uncertainty is
// s_x0 = (s_y / |a|) . sqrt(1/m + 1/n + (y0 - mean y)^2 / (a^2 . sum (x - mean x)^2)), m = 1.
CalibrationStatistics calibrationStatistics(const double* x, const double* y, int n, double slope,
                                            double intercept, double y0);

// The text of the plot's corner label: the line's equation, R^2 and the unknown concentration with
// its standard uncertainty, in mol/L.
QString calibrationLabelText(const CalibrationStatistics& statistics);
