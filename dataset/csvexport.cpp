#include "dataset/csvexport.h"

#include "dataset/catalogue.h"
#include "dataset/datafile.h"
#include "dataset/valuetable.h"
#include "jcamp/numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// True when |v| is exactly halfway between two six-digit decimals (d.ddddd5 x 10^k with nothing
// after the 5). std::to_chars rounds such ties to even; QString::number rounds them away from zero.
bool isExactTie(double v)
{
    v = std::fabs(v);
    // A seven-digit decimal ending in 5 is a double only if it is an integer or has at most ten
    // binary fraction digits (its denominator 10^j must reduce to 2^j): most values stop here.
    // (From 2^63 on every double is an integer.)
    const double scaled = v * 1024.0;
    if (!std::isfinite(scaled) ||
        (scaled < 9.2e18 && static_cast<double>(static_cast<int64_t>(scaled)) != scaled))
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
        out[0] = '0'; // negative zero too, as QString::number writes it
        return 1;
    }
    if (std::isnan(v)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    // The reader's formatter writes what printf's "%g" writes, which differs from QString::number
    // only on exact ties; just past a tie, rounding to nearest lands where rounding half away from
    // zero would.
    if (isExactTie(v))
        v = std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL);
    return static_cast<int>(jcampnum::formatGeneral6(out, v) - out);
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
    // The line is written straight into the string, grown first by the most it can take.
    constexpr size_t fieldMax = NumberG6MaxLength + 3;
    const size_t start = out.size();
    out.resize(start + fieldMax * static_cast<size_t>(valueCount + 1) + 1);
    char* const begin = &out[start];
    char* p = std::to_chars(begin, begin + NumberG6MaxLength, wavenumber).ptr;
    std::memcpy(p, " ; ", 3);
    p += 3;
    for (int k = 0; k < valueCount; ++k) {
        p += formatNumberG6(values[k], p);
        std::memcpy(p, " ; ", 3);
        p += 3;
    }
    *p++ = '\n';
    out.resize(start + static_cast<size_t>(p - begin));
}

std::string csvText(const QAbstractItemModel& model)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    std::string text;
    // Room for the longest lines, so that the text never moves while it grows.
    text.reserve(csvHeaderLine().size() + 1 +
                 static_cast<size_t>(rows + 1) *
                     ((NumberG6MaxLength + 3) * static_cast<size_t>(columns + 1) + 1));
    text += csvHeaderLine();
    text += '\n';
    // Loaded cells hold doubles: read them without QVariant's conversion machinery, and from the
    // value table's own storage without going through model indexes.
    const auto number = [](const QVariant& value) {
        return value.userType() == QMetaType::Double ? *static_cast<const double*>(value.constData())
                                                     : value.toDouble();
    };
    const auto* table = dynamic_cast<const ValueTableModel*>(&model);
    std::vector<double> values(static_cast<size_t>(columns));
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < columns; ++k)
            values[static_cast<size_t>(k)] = table ? number(table->cellValue(i, k))
                                                   : number(model.data(model.index(i, k), Qt::DisplayRole));
        appendCsvDataLine(text, wavenumberOfPoint(i), values.data(), columns);
    }
    return text;
}

bool writeCsvFile(const QString& path, const std::string& text, QString* reason)
{
    const QString target = resolveDataPath(path);
    // A table that has not changed since the last load leaves its file as it is: writing the same
    // bytes again would change only its date, and each replacement costs a flush to disk. Only a
    // plain file is compared: a link is replaced whatever it leads to.
    const QFileInfo info(target);
    std::string old;
    if (info.isFile() && !info.isSymLink() && readDataFile(target, old) && old == text)
        return true;
    return replaceDataFile(target, QByteArray::fromRawData(text.data(), static_cast<int>(text.size())),
                           reason);
}

QStringList csvFailureLines(const QString& reason)
{
    return {QString(), QString::fromUtf8("Échec de l'écriture de ") + QString::fromUtf8(CsvPath) +
                           QStringLiteral(" : ") + reason};
}
