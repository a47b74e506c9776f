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

TextColumns parseTextColumns(std::string_view text, int maxLines)
{
    TextColumns columns;
    const size_t capacity = static_cast<size_t>(std::max(0, maxLines));
    columns.abscissas.reserve(capacity);
    columns.ordinates.reserve(capacity);
    while (!text.empty() && columns.ordinates.size() < capacity) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const TextLine parsed = parseTextLine(line);
        columns.abscissas.push_back(parsed.abscissa);
        columns.ordinates.push_back(parsed.ordinate);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return columns;
}

bool isOnPointGrid(const std::vector<double>& abscissas)
{
    if (abscissas.size() < static_cast<size_t>(PointCount))
        return false;
    // Written as "not outside" so that a NaN (a line without abscissa) is off the grid.
    if (!(std::fabs(abscissas[0] - wavenumberOfPoint(0)) <= 1.0))
        return false;
    for (size_t i = 1; i < static_cast<size_t>(PointCount); ++i) {
        if (!(std::fabs(abscissas[i] - abscissas[i - 1] + 2.0) <= 0.01))
            return false;
    }
    return true;
}

TextFile readTextFile(const QString& path, int maxLines)
{
    TextFile file;
    const QString existing = findExistingFile(path);
    std::string text;
    if (existing.isEmpty() || !readDataFile(existing, text))
        return file;
    file.read = true;
    file.name = QFileInfo(existing).fileName();
    file.columns = parseTextColumns(text, maxLines);
    return file;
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
        TextFile file = readTextFile(QString::fromUtf8(entry.loaderPath), pointCount);
        if (!file.read)
            continue;
        set.loaded[id] = true;
        if (!isOnPointGrid(file.columns.abscissas))
            set.offGridFiles << file.name;
        set.values[id] = std::move(file.columns.ordinates);
        for (double v : set.values[id])
            widen(v);
    }
    // Each difference runs as far as both its solution and the solvent have lines; the range
    // takes in every difference, also where the plot shows 0.
    const std::vector<double>& solvent = set.values[Solvent];
    for (SpectrumId id : {DiffA, DiffB, DiffC, DiffD}) {
        const SpectrumId minuend = catalogueEntry(id).minuend;
        if (!set.loaded[Solvent] || !set.loaded[minuend])
            continue;
        const std::vector<double>& solution = set.values[minuend];
        const size_t n = std::min(solution.size(), solvent.size());
        std::vector<double>& diff = set.values[id];
        diff.resize(n);
        for (size_t i = 0; i < n; ++i) {
            diff[i] = solution[i] - solvent[i];
            widen(diff[i]);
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
    for (const QString& name : set.offGridFiles)
        lines << QStringLiteral("Attention : ") + name +
                     QString::fromUtf8(" n'est pas sur la grille 4400 à 450 cm-1 par pas de 2 ; ses valeurs "
                                       "sont placées ligne par ligne");
    return lines;
}
