// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One input file of the computation, in reading order.
struct CalibrationInput {
    const char* fileName;
    const char* percentLabel; // line label in the % part; the absorbance follows directly
    const char* molarLabel;   // line label in the mol/L part
    const char* solutionName; // how the error lines name the solution
    long double percentX;     // concentration in % by volume (references only)
    long double molarX;       // concentration in mol/L (references only)
};

constexpr int calibrationInputCount = 4;
// 0 %, 10 % and 20 % references, then the unknown solution.
extern const CalibrationInput calibrationInputs[calibrationInputCount];

enum class ReadStatus {
    Found,
    Missing,       // no file of that name, in any letter case
    Unreadable,    // the file exists but could not be opened or read
    NoValueAt3018, // no line with the abscissa 3018, or no number after its ";"
};

struct AbsorbanceReading {
    ReadStatus status = ReadStatus::Missing;
    double absorbance = 0.0;
};

// The absorbance of a two-column text file: the ordinate of the first line whose abscissa (the
// text before the first ";", read as a number) is 3018 within 0.01 cm-1, the line the acquisition
// program puts in its 3018 row. The name is matched without regard to case.
AbsorbanceReading readAbsorbanceAt3018(const QString& path);

// Reads the four input files from directory in order and stops after the first one that fails,
// so the last reading is the failed one when there is a failure.
QVector<AbsorbanceReading> readCalibrationInputs(const QString& directory);

// Numbers of the report: %g with 6 significant digits and a point, whatever the locale.
QString formatReportNumber(double value);

struct CalibrationReport {
    QStringList lines;     // the results panel, one entry per line
    bool complete = false; // every line was written and the mol/L calibration below is valid
    double absorbances[calibrationInputCount] = {0.0, 0.0, 0.0, 0.0};
    long double intercept = 0.0L; // b of the mol/L fit
    long double slope = 0.0L;     // a of the mol/L fit
    double concentration = 0.0;   // of the unknown solution, mol/L
};

// Composes the whole report from the readings of readCalibrationInputs: the absorbance lines up to
// the first failed file and its error line, or both fits (% then mol/L) with their concentrations.
// A zero slope stops after that fit's lines, since no concentration can be computed from it.
CalibrationReport composeCalibrationReport(const QVector<AbsorbanceReading>& readings);
