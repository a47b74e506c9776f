#include "dataset/csvexport.h"

#include "dataset/catalogue.h"
#include "dataset/datafile.h"
#include "shell/velmont.h"

#include <QSaveFile>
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

namespace
{

// Exact in a double up to 10^22.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// |v| x 10^shift with one rounding, or a negative number when the power of ten is not exact.
double scaleByPowerOfTen(double magnitude, int shift)
{
    if (shift >= 0)
        return shift <= 22 ? magnitude * powersOfTen[shift] : -1.0;
    return -shift <= 22 ? magnitude / powersOfTen[-shift] : -1.0;
}

// Correct for every double, through std::to_chars with exact ties moved off their midpoint.
int formatNumberG6Exact(double v, char* out)
{
    // Just past a tie, round-to-nearest lands where rounding half away from zero would.
    if (isExactTie(v))
        v = std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL);
    const auto res = std::to_chars(out, out + NumberG6MaxLength, v, std::chars_format::general, 6);
    return static_cast<int>(res.ptr - out);
}

// Writes the six digits of mantissa (100000 to 999999) standing for mantissa x 10^(exponent - 5)
// in the shape printf's "%.6g" gives: fixed for exponents -4 to 5, otherwise d.ddddde+XX, trailing
// zeros dropped.
char* writeSixDigits(char* p, unsigned mantissa, int exponent)
{
    char digits[6];
    for (int k = 5; k >= 0; --k) {
        digits[k] = static_cast<char>('0' + mantissa % 10);
        mantissa /= 10;
    }
    int last = 5; // last digit to write
    while (last > 0 && digits[last] == '0')
        --last;
    if (exponent < -4 || exponent >= 6) {
        *p++ = digits[0];
        if (last > 0) {
            *p++ = '.';
            for (int k = 1; k <= last; ++k)
                *p++ = digits[k];
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        if (e >= 100)
            *p++ = static_cast<char>('0' + e / 100);
        *p++ = static_cast<char>('0' + e / 10 % 10);
        *p++ = static_cast<char>('0' + e % 10);
        return p;
    }
    if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int k = 0; k < -exponent - 1; ++k)
            *p++ = '0';
        for (int k = 0; k <= last; ++k)
            *p++ = digits[k];
        return p;
    }
    for (int k = 0; k <= exponent; ++k)
        *p++ = digits[k];
    if (last > exponent) {
        *p++ = '.';
        for (int k = exponent + 1; k <= last; ++k)
            *p++ = digits[k];
    }
    return p;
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
    if (!std::isfinite(v))
        return formatNumberG6Exact(v, out);

    // Fast path: scale |v| to six integer digits with a single rounding and round it by hand.
    // The result is exact unless the scaled value lies within reach of a rounding midpoint
    // (its error is below 1e-10 there), which is left to the exact path.
    const double magnitude = std::fabs(v);
    // floor(log10 |v|), or one less, from the binary exponent: 78913 / 2^18 is just below log10(2).
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    int exponent = (binaryExponent * 78913) >> 18;
    double scaled = scaleByPowerOfTen(magnitude, 5 - exponent);
    if (scaled >= 0.0 && scaled < 99999.5) {
        --exponent;
        scaled = scaleByPowerOfTen(magnitude, 5 - exponent);
    } else if (scaled >= 999999.5) {
        ++exponent;
        scaled = scaleByPowerOfTen(magnitude, 5 - exponent);
    }
    constexpr double margin = 1e-7;
    if (scaled < 99999.5 + margin || scaled >= 999999.5 - margin)
        return formatNumberG6Exact(v, out);
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < margin)
        return formatNumberG6Exact(v, out);
    const unsigned mantissa = static_cast<unsigned>(whole) + (fraction > 0.5 ? 1u : 0u);

    char* p = out;
    if (v < 0)
        *p++ = '-';
    p = writeSixDigits(p, mantissa, exponent);
    return static_cast<int>(p - out);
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
        for (int k = 0; k < columns; ++k) {
            const QVariant value = model.data(model.index(i, k), Qt::DisplayRole);
            // Loaded cells hold doubles: read them without QVariant's conversion machinery.
            values[static_cast<size_t>(k)] = value.userType() == QMetaType::Double
                                                 ? *static_cast<const double*>(value.constData())
                                                 : value.toDouble();
        }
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
