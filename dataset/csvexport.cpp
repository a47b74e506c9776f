#include "dataset/csvexport.h"

#include "dataset/catalogue.h"
#include "dataset/datafile.h"
#include "shell/velmont.h"

#include <QSaveFile>
#include <QStandardItemModel>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace
{

// True when |v| is exactly halfway between two six-digit decimals (d.ddddd5 x 10^k with nothing
// after the 5). std::to_chars rounds such ties to even; QString::number rounds them away from zero.
bool isExactTie(double v)
{
    v = std::fabs(v);
    // A seven-digit decimal ending in 5 is a double only if it is an integer or has at most ten
    // binary fraction digits (its denominator 10^j must reduce to 2^j): most values stop here.
    const double scaled = v * 1024.0;
    if (!std::isfinite(scaled) || scaled != std::floor(scaled))
        return false;

    char buf[NumberG6MaxLength];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
    // "d.dddddde+XX": seven significant digits, correctly rounded.
    if (res.ec != std::errc() || res.ptr - buf < 12 || buf[7] != '5' || buf[8] != 'e')
        return false;
    int64_t mantissa = buf[0] - '0';
    for (int k = 2; k <= 7; ++k)
        mantissa = mantissa * 10 + (buf[k] - '0');
    int exponent = 0;
    std::from_chars(buf[9] == '+' ? buf + 10 : buf + 9, res.ptr, exponent);
    int scale = exponent - 6; // v would be mantissa x 10^scale

    constexpr int64_t twoPow53 = int64_t(1) << 53;
    if (scale >= 0) {
        // mantissa x 5^scale is odd, so it is exact only below 2^53.
        int64_t odd = mantissa;
        for (int k = 0; k < scale; ++k) {
            if (odd > twoPow53 / 5)
                return false;
            odd *= 5;
        }
        return std::ldexp(static_cast<double>(odd), scale) == v;
    }
    int64_t fivePow = 1;
    for (int k = 0; k < -scale; ++k) {
        fivePow *= 5;
        if (fivePow > mantissa)
            return false;
    }
    if (mantissa % fivePow != 0)
        return false;
    return std::ldexp(static_cast<double>(mantissa / fivePow), scale) == v;
}

} // namespace

int formatNumberG6(double v, char* out)
{
    if (v == 0.0) {
        out[0] = '0';
        return 1;
    }
    if (std::isnan(v)) {
        out[0] = 'n';
        out[1] = 'a';
        out[2] = 'n';
        return 3;
    }
    // Just past a tie, round-to-nearest lands where rounding half away from zero would.
    if (std::isfinite(v) && isExactTie(v))
        v = std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL);
    const auto res = std::to_chars(out, out + NumberG6MaxLength, v, std::chars_format::general, 6);
    return static_cast<int>(res.ptr - out);
}

const std::string& csvHeaderLine()
{
    static const std::string header = [] {
        std::string line = "abscisse";
        for (const CatalogueEntry& entry : catalogue()) {
            line += " ; ";
            line += entry.csv;
        }
        return line;
    }();
    return header;
}

void appendCsvDataLine(std::string& out, int wavenumber, const double* values, int valueCount)
{
    char buf[NumberG6MaxLength];
    const auto res = std::to_chars(buf, buf + sizeof buf, wavenumber);
    out.append(buf, res.ptr);
    out += " ; ";
    for (int k = 0; k < valueCount; ++k) {
        out.append(buf, static_cast<size_t>(formatNumberG6(values[k], buf)));
        out += " ; ";
    }
    out += '\n';
}

std::string csvText(const QAbstractItemModel& model)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    std::string text;
    text.reserve(csvHeaderLine().size() + 1 +
                 static_cast<size_t>(rows) * (8 + 14 * static_cast<size_t>(columns)));
    text += csvHeaderLine();
    text += '\n';
    std::vector<double> values(static_cast<size_t>(columns));
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < columns; ++k)
            values[static_cast<size_t>(k)] = model.data(model.index(i, k), Qt::DisplayRole).toDouble();
        appendCsvDataLine(text, wavenumberOfPoint(i), values.data(), columns);
    }
    return text;
}

bool writeCsvFile(const QString& path, const std::string& text)
{
    // The new contents go to a temporary file that replaces the old one only once complete.
    QSaveFile file(resolveDataPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void VelMont::exportValueTable()
{
    if (valueModel)
        writeCsvFile(QStringLiteral("data/tableau_valeurs.CSV"), csvText(*valueModel));
}
