// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/loader.h"

#include "dataset/datafile.h"
#include "jcamp/numbers.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A number of a text file's column, read by the programs' one number unit ("." as decimal point
// whatever the locale, blanks around it allowed). False for anything else, and for a value that is
// not finite.
bool readNumber(std::string_view text, double& value)
{
    return jcampnum::parseNumber(text, value) && std::isfinite(value);
}

} // namespace

TextLine parseTextLine(std::string_view line)
{
    TextLine parsed{std::numeric_limits<double>::quiet_NaN(), 0.0};
    const size_t separator = line.find(';');
    if (separator != std::string_view::npos) {
        if (!readNumber(line.substr(0, separator), parsed.abscissa))
            parsed.abscissa = std::numeric_limits<double>::quiet_NaN();
        line.remove_prefix(separator + 1);
    }
    if (!readNumber(line, parsed.ordinate))
        parsed.ordinate = 0.0;
    return parsed;
}

int gridRowOf(double x)
{
    // 0.01 itself included: a file of two decimals may be that far off, and its text gives the
    // distance a rounding error of its own.
    constexpr double tolerance = 0.01 + 1e-9;
    if (!(x >= wavenumberOfPoint(PointCount - 1) - tolerance && x <= wavenumberOfPoint(0) + tolerance))
        return -1;
    const int row = static_cast<int>(std::lround((wavenumberOfPoint(0) - x) / 2.0));
    return std::fabs(x - wavenumberOfPoint(row)) <= tolerance ? row : -1;
}

GridValues placeOnGrid(std::string_view text)
{
    GridValues grid;
    // On the grid while every line so far is the row of its own number.
    bool inOrder = true;
    int lines = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const TextLine parsed = parseTextLine(line);
        const int row = gridRowOf(parsed.abscissa);
        if (lines < PointCount && row != lines)
            inOrder = false;
        ++lines;
        if (row >= 0 && !grid.reached[size_t(row)]) {
            grid.reached[size_t(row)] = true;
            grid.values[size_t(row)] = parsed.ordinate;
            --grid.emptyRows;
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    grid.onGrid = inOrder && lines >= PointCount;
    return grid;
}

TextFile readTextFile(const QString& path)
{
    TextFile file;
    const QString existing = findExistingFile(path);
    std::string text;
    if (existing.isEmpty() || !readDataFile(existing, text))
        return file;
    file.read = true;
    file.name = QFileInfo(existing).fileName();
    file.grid = placeOnGrid(text);
    return file;
}

SpectrumSet readSpectrumSet()
{
    SpectrumSet set;
    std::array<std::vector<bool>, SpectrumCount> reached; // of the measured entries read
    auto widen = [&set](double v) {
        set.yMax = std::max(set.yMax, v);
        set.yMin = std::min(set.yMin, v);
    };
    for (int k = 0; k < SpectrumCount; ++k) {
        const SpectrumId id = spectrumAtStorage(k);
        const CatalogueEntry& entry = catalogueEntry(id);
        if (!entry.loaderPath)
            continue;
        TextFile file = readTextFile(QString::fromUtf8(entry.loaderPath));
        if (!file.read)
            continue;
        set.loaded[id] = true;
        if (!file.grid.onGrid)
            set.offGridFiles.append({file.name, file.grid.emptyRows});
        set.values[id] = std::move(file.grid.values);
        reached[id] = std::move(file.grid.reached);
        for (double v : set.values[id])
            widen(v);
    }
    // A difference is taken on the rows that both its solution and the solvent reach; the range
    // takes in every difference, also where the plot shows 0.
    const std::vector<double>& solvent = set.values[Solvent];
    for (SpectrumId id : {DiffA, DiffB, DiffC, DiffD}) {
        const SpectrumId minuend = catalogueEntry(id).minuend;
        if (!set.loaded[Solvent] || !set.loaded[minuend])
            continue;
        const std::vector<double>& solution = set.values[minuend];
        std::vector<double>& diff = set.values[id];
        diff.assign(PointCount, 0.0);
        for (size_t i = 0; i < size_t(PointCount); ++i) {
            if (reached[minuend][i] && reached[Solvent][i]) {
                diff[i] = solution[i] - solvent[i];
                widen(diff[i]);
            }
        }
        set.loaded[id] = true;
    }
    return set;
}

std::vector<double> tableColumnValues(const SpectrumSet& set, SpectrumId id, int rows)
{
    if (!set.loaded[id])
        return {};
    std::vector<double> column = set.values[id];
    column.resize(static_cast<size_t>(std::max(0, rows)), 0.0);
    return column;
}

QStringList gridWarningLines(const SpectrumSet& set)
{
    QStringList lines;
    for (const OffGridFile& file : set.offGridFiles)
        lines << QStringLiteral("Attention : ") + file.name +
                     QString::fromUtf8(" n'est pas sur la grille 4400 à 450 cm-1 par pas de 2 ; %1 lignes du "
                                       "tableau restent à 0")
                         .arg(file.emptyRows);
    return lines;
}
