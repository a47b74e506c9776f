// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibrationreport.h"

#include "calibration/page2.h"
#include "dataset/datafile.h"
#include "dataset/loader.h"
#include "jcamp/numbers.h"

#include <QDir>
#include <cmath>
#include <string>
#include <string_view>

// Turns four absorbance readings at 3018 cm-1 into the lines of a French report and, when every
// step succeeds, into a mol/L calibration. Readings go from readCalibrationInputs, which takes the
// table below in order, to composeCalibrationReport, which fits the references twice, against %
// and then mol/L, and inverts each line at the unknown's absorbance. Position in the table ties
// the steps together: rows 0 to 2 are the references and row 3 the unknown, so reordering it
// changes what each reading and absorbance index means.
const CalibrationInput calibrationInputs[calibrationInputCount] = {
    {"0.TXT", "Abs de 0% ==> ", "Abs de 0 mol/L ==> ", "0%", 0.0L, 0.0L},
    {"10.TXT", "Abs de 10% ==> ", "Abs de 1,25 mol/L ==> ", "10%", 10.0L, 1.25L},
    {"20.TXT", "Abs de 20% ==> ", "Abs de 2,5 mol/L ==> ", "20%", 20.0L, 2.5L},
    {"inconnu.TXT", "Abs de inconnue ==> ", "Abs de inconnue ==> ", "inconnue", 0.0L, 0.0L},
};

namespace
{

// The fits take only the first three rows of the table; the unknown's 0.0 abscissas are fillers
// and must not enter them.
const int referenceCount = 3;

// The ordinate after the first ";" of a line whose abscissa is 3018, or false for another line.
// Both are read with the programs' one number unit: "." as decimal point whatever the locale. The
// abscissa is matched as the acquisition program places a line in its table, within 0.01 cm-1 of
// the row's wavenumber, so that both programs read the same value at 3018 cm-1.
bool ordinateAt3018(std::string_view line, bool* valid, double* ordinate)
{
    const size_t separator = line.find(';');
    double abscissa = 0.0;
    // Without a ";" the substr covers the whole line, so a bare "3018" still counts as the row and
    // returns true, with valid set to false.
    if (!jcampnum::parseNumber(line.substr(0, separator), abscissa) ||
        gridRowOf(abscissa) != pointOfWavenumber(3018))
        return false;
    *valid = separator != std::string_view::npos &&
             jcampnum::parseNumber(line.substr(separator + 1), *ordinate) && std::isfinite(*ordinate);
    return true;
}

QString errorLine(const CalibrationInput& input, ReadStatus status)
{
    const QString name = QString::fromUtf8(input.solutionName);
    switch (status) {
    case ReadStatus::Missing:
        return QStringLiteral("Erreur, la solution %1 n'a pas été trouvée").arg(name);
    case ReadStatus::Unreadable:
        return QStringLiteral("Erreur, la solution %1 n'a pas pu être lue").arg(name);
    case ReadStatus::NoValueAt3018:
        return QStringLiteral("Erreur, la solution %1 n'a pas de valeur en 3018 cm-1").arg(name);
    case ReadStatus::Found:
        break;
    }
    // Found ends up here with an empty line; composeCalibrationReport calls this for the other
    // statuses only.
    return QString();
}

struct Fit {
    long double intercept = 0.0L;
    long double slope = 0.0L;
};

// One degree-1 fit through the three references, with its three report lines.
Fit fitReferences(const long double (&x)[referenceCount], const double (&absorbances)[calibrationInputCount],
                  QStringList& lines)
{
    long double y[referenceCount];
    for (int i = 0; i < referenceCount; ++i)
        y[i] = absorbances[i];
    long double coefficients[2] = {0.0L, 0.0L};
    // The bounds are inclusive, so 0 to 2 passes three points. That is the minimum for degree 1:
    // with two, regression would return early and leave both coefficients at 0. They come back in
    // ascending powers, intercept first.
    regression(1, coefficients, x, y, 0, referenceCount - 1);
    lines << QStringLiteral("Regression lineaire : y = a.x + b")
          << QStringLiteral("a = ") + formatReportNumber(static_cast<double>(coefficients[1]))
          << QStringLiteral("b = ") + formatReportNumber(static_cast<double>(coefficients[0]));
    return Fit{coefficients[0], coefficients[1]};
}

// A flat line gives no concentration. The covariance of the references is tested as well as the
// fitted slope because the fit's rounding can leave a tiny slope where the true one is exactly 0.
bool slopeIsZero(const long double (&x)[referenceCount], const double (&absorbances)[calibrationInputCount],
                 const Fit& fit)
{
    long double xMean = 0.0L, yMean = 0.0L;
    for (int i = 0; i < referenceCount; ++i) {
        xMean += x[i];
        yMean += absorbances[i];
    }
    xMean /= referenceCount;
    yMean /= referenceCount;
    // For x = 0, 10, 20 and absorbances 0.1, 0.3, 0.5 the sum is (-10)(-0.2) + 0 + (10)(0.2) = 4.
    // Three absorbances of 0.5 make each term 0, whatever slope the fit returned.
    long double covariance = 0.0L;
    for (int i = 0; i < referenceCount; ++i)
        covariance += (x[i] - xMean) * (absorbances[i] - yMean);
    return covariance == 0.0L || fit.slope == 0.0L;
}

// Also written when the slope passes the test but the division gives a concentration that is not
// finite.
const QString zeroSlopeLine = QStringLiteral(
    "Erreur, la pente de la droite est nulle : la concentration inconnue ne peut pas être calculée");

} // namespace

AbsorbanceReading readAbsorbanceAt3018(const QString& path)
{
    const QString existing = findExistingFile(path);
    if (existing.isEmpty())
        return {ReadStatus::Missing, 0.0};
    // Read whole and as a regular file only: a pipe or a device put there since the look-up is
    // refused instead of waited on or read without end.
    std::string text;
    if (!readDataFile(existing, text))
        return {ReadStatus::Unreadable, 0.0};
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then moves past the
        // size and the loop ends.
        if (end == std::string::npos)
            end = text.size();
        // The view points into text without copying, so it must not outlive this function's
        // buffer.
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        bool valid = false;
        double ordinate = 0.0;
        if (ordinateAt3018(line, &valid, &ordinate)) {
            // The first row at 3018 decides: if its ordinate is bad, the search stops and a later
            // row at 3018 is not tried.
            if (!valid)
                break;
            return {ReadStatus::Found, ordinate};
        }
    }
    return {ReadStatus::NoValueAt3018, 0.0};
}

QVector<AbsorbanceReading> readCalibrationInputs(const QString& directory)
{
    const QDir dir(directory);
    QVector<AbsorbanceReading> readings;
    for (const CalibrationInput& input : calibrationInputs) {
        readings.append(readAbsorbanceAt3018(dir.filePath(QString::fromUtf8(input.fileName))));
        // If 10.TXT fails, for example, the result holds two readings and the last two files are
        // not opened.
        if (readings.last().status != ReadStatus::Found)
            break;
    }
    return readings;
}

QString formatReportNumber(double value)
{
    return QString::fromStdString(jcampnum::formatGeneral6(value));
}

CalibrationReport composeCalibrationReport(const QVector<AbsorbanceReading>& readings)
{
    CalibrationReport report;
    QStringList& lines = report.lines;
    const QString title = QStringLiteral("On récupère les valeurs en absorbance en 3018 cm-1");

    lines << title;
    for (int i = 0; i < calibrationInputCount; ++i) {
        const CalibrationInput& input = calibrationInputs[i];
        // A list that is too short, even empty, gives the "not found" line for the first absent
        // entry instead of an index out of range.
        const ReadStatus status = i < readings.size() ? readings[i].status : ReadStatus::Missing;
        if (status != ReadStatus::Found) {
            // This early return leaves complete false and the absorbances from this entry on at
            // 0.0.
            lines << errorLine(input, status);
            return report;
        }
        report.absorbances[i] = readings[i].absorbance;
        lines << QString::fromUtf8(input.percentLabel) + formatReportNumber(report.absorbances[i]);
    }
    const double unknown = report.absorbances[3];

    lines << QString() << QString();
    const long double percentX[referenceCount] = {
        calibrationInputs[0].percentX, calibrationInputs[1].percentX, calibrationInputs[2].percentX};
    const Fit percent = fitReferences(percentX, report.absorbances, lines);
    // Inverts y = a.x + b: with b = 0.1, a = 0.02 and an absorbance of 0.34 the result is 12 %.
    // The division comes before the slope test because a floating-point zero slope gives an
    // infinity or a NaN, which the next condition rejects.
    const long double percentConcentration = (unknown - percent.intercept) / percent.slope;
    if (slopeIsZero(percentX, report.absorbances, percent) || !std::isfinite(percentConcentration)) {
        lines << zeroSlopeLine;
        return report;
    }
    lines << QString() << QString()
          << QStringLiteral("Calcul de la concentration de la solution inconnue en % de volume")
          << QStringLiteral("Concentration inconnue = ") +
                 formatReportNumber(static_cast<double>(percentConcentration));

    lines << QString() << QStringLiteral("-------------------------------------") << QString();

    lines << title;
    for (int i = 0; i < calibrationInputCount; ++i)
        lines << QString::fromUtf8(calibrationInputs[i].molarLabel) +
                     formatReportNumber(report.absorbances[i]);
    lines << QString();
    const long double molarX[referenceCount] = {calibrationInputs[0].molarX, calibrationInputs[1].molarX,
                                                calibrationInputs[2].molarX};
    // The molar abscissas are the percentages divided by 8, so apart from rounding the slope is 8
    // times larger and the intercept unchanged: 0.02 becomes 0.16, and 0.34 then reads as 1.5
    // mol/L.
    const Fit molar = fitReferences(molarX, report.absorbances, lines);
    const double concentration = static_cast<double>((unknown - molar.intercept) / molar.slope);
    if (slopeIsZero(molarX, report.absorbances, molar) || !std::isfinite(concentration)) {
        lines << zeroSlopeLine;
        return report;
    }
    lines << QString() << QString()
          << QStringLiteral("Calcul de la concentration de la solution inconnue en mol/L")
          << QStringLiteral("Concentration inconnue = ") + formatReportNumber(concentration);

    // Set only after both fits have succeeded. CaptureImage checks it before replacing its stored
    // fit and plot, so the three values below must be filled whenever it is true.
    report.complete = true;
    report.intercept = molar.intercept;
    report.slope = molar.slope;
    report.concentration = concentration;
    return report;
}
