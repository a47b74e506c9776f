#include "dataset/loader.h"

#include "dataset/datafile.h"
#include "dataset/valuetable.h"

#include <QFileInfo>
#include <QStandardItemModel>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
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

// A number of a text file's column, blanks around it allowed. False for anything else: no digits,
// other characters, a value that is not finite.
bool parseNumber(std::string_view text, double& value)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // A leading "+" is accepted as QString::toDouble accepts it; std::from_chars would not.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return false;
    }
    if (text.empty())
        return false;
    if (readPlainDecimal(text, value))
        return true;
    // std::from_chars ignores the C and Qt locales: "." is always the decimal point.
    const auto res =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && std::isfinite(value);
}

} // namespace

TextLine parseTextLine(std::string_view line)
{
    TextLine parsed{std::numeric_limits<double>::quiet_NaN(), 0.0};
    const size_t separator = line.find(';');
    if (separator != std::string_view::npos) {
        if (!parseNumber(line.substr(0, separator), parsed.abscissa))
            parsed.abscissa = std::numeric_limits<double>::quiet_NaN();
        line.remove_prefix(separator + 1);
    }
    if (!parseNumber(line, parsed.ordinate))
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

std::vector<double> readOrdinates(const QString& path, int maxLines)
{
    return readTextFile(path, maxLines).columns.ordinates;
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
