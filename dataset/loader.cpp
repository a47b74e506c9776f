#include "dataset/loader.h"

#include "dataset/datafile.h"
#include "dataset/valuetable.h"
#include "shell/startuptrace.h"
#include "shell/velmont.h"

#include <QFile>
#include <QStandardItemModel>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <qwt_plot_curve.h>

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A plain decimal number ("-0.04692", "4400", ".5", "3."), read exactly: its digits and the power
// of ten are exact doubles, so one division rounds correctly, as std::from_chars would. False
// for anything else (exponents, other characters, too many digits), which is left to from_chars.
bool readPlainDecimal(std::string_view text, double& value)
{
    constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t m = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++digits > 19)
                return false;
            m = m * 10 + static_cast<unsigned>(*p - '0');
            fraction += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || m > (std::uint64_t(1) << 53) || fraction > 22)
        return false;
    value = static_cast<double>(m) / powersOfTen[fraction];
    if (negative)
        value = -value;
    return true;
}

} // namespace

double parseOrdinateLine(std::string_view line)
{
    const size_t separator = line.find(';');
    if (separator != std::string_view::npos)
        line.remove_prefix(separator + 1);
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    // A leading "+" is accepted as QString::toDouble accepts it; std::from_chars would not.
    if (!line.empty() && line.front() == '+') {
        line.remove_prefix(1);
        if (!line.empty() && (line.front() == '+' || line.front() == '-'))
            return 0.0;
    }
    if (line.empty())
        return 0.0;
    double value = 0.0;
    if (readPlainDecimal(line, value))
        return value;
    // std::from_chars ignores the C and Qt locales: "." is always the decimal point.
    const auto res =
        std::from_chars(line.data(), line.data() + line.size(), value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != line.data() + line.size() || !std::isfinite(value))
        return 0.0;
    return value;
}

std::vector<double> parseOrdinates(std::string_view text, int maxLines)
{
    std::vector<double> values;
    values.reserve(static_cast<size_t>(std::max(0, maxLines)));
    while (!text.empty() && static_cast<int>(values.size()) < maxLines) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        values.push_back(parseOrdinateLine(line));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return values;
}

std::vector<double> readOrdinates(const QString& path, int maxLines)
{
    const QString existing = findExistingFile(path);
    if (existing.isEmpty())
        return {};
    QFile file(existing);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return parseOrdinates(std::string_view(text.constData(), static_cast<size_t>(text.size())), maxLines);
}

SpectrumSet readSpectrumSet(int pointCount)
{
    SpectrumSet set;
    auto widen = [&set](double v) {
        set.yMax = std::max(set.yMax, v);
        set.yMin = std::min(set.yMin, v);
    };
    for (int k = 0; k < SpectrumCount; ++k) {
        const SpectrumId id = spectrumAtStorage(k);
        const CatalogueEntry& entry = catalogueEntry(id);
        if (!entry.loaderPath)
            continue;
        set.values[id] = readOrdinates(QString::fromUtf8(entry.loaderPath), pointCount);
        for (double v : set.values[id])
            widen(v);
    }
    // Each difference runs as far as both its solution and the solvent have lines; the range
    // takes in every difference, also where the plot shows 0.
    const std::vector<double>& solvent = set.values[Solvent];
    for (SpectrumId id : {DiffA, DiffB, DiffC, DiffD}) {
        const std::vector<double>& solution = set.values[catalogueEntry(id).minuend];
        const size_t n = std::min(solution.size(), solvent.size());
        std::vector<double>& diff = set.values[id];
        diff.resize(n);
        for (size_t i = 0; i < n; ++i) {
            diff[i] = solution[i] - solvent[i];
            widen(diff[i]);
        }
    }
    return set;
}

void VelMont::createValueTable()
{
    auto* model = new ValueTableModel(PointCount, SpectrumCount);
    valueModel = model;
    for (const CatalogueEntry& entry : catalogue())
        valueModel->setHeaderData(entry.column, Qt::Horizontal, tr(entry.header), Qt::EditRole);
    for (int i = 0; i < PointCount; ++i)
        valueModel->setHeaderData(i, Qt::Vertical, QString::number(wavenumberOfPoint(i)), Qt::EditRole);
    ui.tableView->setModel(valueModel);
    ui.tableView->setItemDelegate(&delegate);
    model->fillCells(QVariant(0));
}

void VelMont::loadSpectra()
{
    plot.setAxisScale(QwtPlot::xBottom, 4400, 450);
    plot.setAxisScale(QwtPlot::yLeft, -10, 10);
    plot.yMin = 0.0;
    plot.yMax = 0.0;
    plot.pointCount = PointCount;
    plot.deleteCurves();
    plot.createCurves();

    const SpectrumSet set = readSpectrumSet(plot.pointCount);
    plot.yMin = set.yMin;
    plot.yMax = set.yMax;
    for (int k = 0; k < SpectrumCount; ++k) {
        const SpectrumId id = static_cast<SpectrumId>(k);
        double* ordinates = plot.ordinatesOf(id);
        if (!ordinates)
            continue;
        const std::vector<double>& values = set.values[id];
        for (size_t i = 0; i < values.size(); ++i)
            ordinates[i] = plotOrdinate(id, static_cast<int>(i), values[i]);
    }
    // Only the cells a file reaches are overwritten; the others keep what they held.
    if (auto* model = static_cast<ValueTableModel*>(valueModel)) {
        std::vector<std::pair<int, const std::vector<double>*>> columns;
        for (int k = 0; k < SpectrumCount; ++k)
            columns.emplace_back(catalogueEntry(static_cast<SpectrumId>(k)).column, &set.values[k]);
        model->setColumnsValues(columns);
    }

    plot.setAxisScale(QwtPlot::yLeft, plot.yMin, plot.yMax);
    setupCursorPicker();
    for (int k = 0; k < SpectrumCount; ++k) {
        QwtPlotCurve* curve = plot.curves[k];
        if (!curve)
            continue;
        if (shown[k]) {
            curve->attach(&plot);
            curve->setVisible(true);
        } else {
            curve->detach();
            curve->setVisible(false);
        }
    }
    plot.replot();
    on_pushButton_18_clicked();
    resetZoomer();
    on_pushButton_18_clicked();
    plot.replot();
    markStartup("csv");
    exportValueTable();
}
