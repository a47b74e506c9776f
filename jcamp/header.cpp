// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"

#include <cstring>
#include <limits>

using namespace jcampnum;

namespace
{

// A read position in a record's text; the readers below behave like stream extraction in the
// classic locale: blanks before a number are skipped and a failed read consumes nothing useful.
struct Cursor {
    // The unread text runs from p up to, but not including, end. The cursor owns nothing, so the
    // text must outlive it, and since no terminating zero is assumed, the readers compare p with
    // end before looking at a character.
    const char* p;
    const char* end;
    explicit Cursor(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}
};

// Reads a run of digits without a sign. With no digit it returns false and leaves the cursor where
// it was.
bool takeMagnitude(Cursor& c, std::uint64_t& m)
{
    const char* q = c.p;
    m = 0;
    while (q != c.end && isDigit(*q))
        addDigit(m, *q++);
    if (q == c.p)
        return false;
    c.p = q;
    return true;
}

bool takeUnsigned(Cursor& c, std::uint32_t& out)
{
    c.p = skipSpaces(c.p, c.end);
    // Works on a copy, so that a "+" without a digit after it is not consumed. A "-" is not
    // accepted here: "-5" fails.
    Cursor t = c;
    if (t.p != t.end && *t.p == '+')
        ++t.p;
    std::uint64_t m;
    if (!takeMagnitude(t, m))
        return false;
    c = t;
    // A number too large is clamped and still counts as read: "5000000000" gives 4294967295.
    out = m > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                        : static_cast<std::uint32_t>(m);
    return true;
}

bool takeInt(Cursor& c, int& out)
{
    c.p = skipSpaces(c.p, c.end);
    Cursor t = c;
    bool negative = false;
    // Steps past either sign, but only "-" makes the value negative.
    if (t.p != t.end && (*t.p == '+' || *t.p == '-'))
        negative = *t.p++ == '-';
    std::uint64_t m;
    if (!takeMagnitude(t, m))
        return false;
    c = t;
    const std::int64_t v = signedValue(m, negative);
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Clamps to the range of int, so a value beyond it becomes the nearest limit instead of
    // wrapping.
    out = static_cast<int>(v < lo ? lo : v > hi ? hi : v);
    return true;
}

bool takeNumber(Cursor& c, double& out)
{
    c.p = skipSpaces(c.p, c.end);
    // A returned pointer equal to the start means that no number was found.
    const char* e = parseStreamNumber(c.p, c.end, out);
    if (e == c.p)
        return false;
    c.p = e;
    return true;
}

// Leaves out untouched on failure, which the pair, time and long date readers pass on: a field
// that cannot be read keeps its former value.
bool takeNumber(Cursor& c, float& out)
{
    double d;
    if (!takeNumber(c, d))
        return false;
    out = toFloat(d);
    return true;
}

// One separator: any single character that is not a blank, blanks before it skipped.
bool takeSeparator(Cursor& c)
{
    c.p = skipSpaces(c.p, c.end);
    if (c.p == c.end)
        return false;
    ++c.p;
    return true;
}

} // namespace

// Gives 0 for text without a number, so the caller cannot tell that from a written 0.
std::uint32_t JcampHeader::readUnsigned(std::string_view text)
{
    Cursor c(text);
    std::uint32_t v = 0;
    return takeUnsigned(c, v) ? v : 0;
}

int JcampHeader::readInt(std::string_view text)
{
    Cursor c(text);
    int v = 0;
    return takeInt(c, v) ? v : 0;
}

// Unlike the integer readers, marks a failed read with UNSET_VALUE, whatever the parse left in v.
float JcampHeader::readFloat(std::string_view text)
{
    Cursor c(text);
    float v = UNSET_VALUE;
    return takeNumber(c, v) ? v : UNSET_VALUE;
}

double JcampHeader::readDouble(std::string_view text)
{
    Cursor c(text);
    double v = UNSET_VALUE;
    return takeNumber(c, v) ? v : static_cast<double>(UNSET_VALUE);
}

void JcampHeader::readFloatPair(std::string_view text, float& first, float& second)
{
    // Only an empty text resets both values. With "5" the first becomes 5 and the second keeps
    // what it held.
    if (text.empty()) {
        first = second = UNSET_VALUE;
        return;
    }
    Cursor c(text);
    if (takeNumber(c, first) && takeSeparator(c))
        takeNumber(c, second);
}

void JcampHeader::readDate(std::string_view text, std::uint32_t& year, std::uint32_t& month,
                           std::uint32_t& day)
{
    if (text.empty()) {
        year = month = day = 0;
        return;
    }
    Cursor c(text);
    // The chain stops at the first part that fails. "2024/05/12" sets all three; "2024/05" sets
    // year and month and leaves day as it was. The year is stored as written, with no century
    // added.
    if (takeUnsigned(c, year) && takeSeparator(c) && takeUnsigned(c, month) && takeSeparator(c))
        takeUnsigned(c, day);
}

void JcampHeader::readTime(std::string_view text, std::uint32_t& hours, std::uint32_t& minutes, float& secs)
{
    if (text.empty()) {
        hours = minutes = 0;
        // Empty text gives 0 seconds here, not UNSET_VALUE.
        secs = 0;
        return;
    }
    Cursor c(text);
    if (takeUnsigned(c, hours) && takeSeparator(c) && takeUnsigned(c, minutes) && takeSeparator(c))
        takeNumber(c, secs);
}

void JcampHeader::readLongDate(std::string_view text)
{
    if (text.empty()) {
        // Except for zone, these are the fields that DATE and TIME records fill as well, so the
        // record applied last wins.
        year = month = day = hour = minute = 0;
        seconds = 0;
        zone = 0;
        return;
    }
    // "2024/05/12 14:30:15.5 +0200" gives day 12, hour 14, minute 30, seconds 15.5 and zone 200:
    // the zone is read as a plain signed integer.
    Cursor c(text);
    // The day and the hour are separated by blanks only, which the unsigned read skips.
    (void)(takeUnsigned(c, year) && takeSeparator(c) && takeUnsigned(c, month) && takeSeparator(c) &&
           takeUnsigned(c, day) && takeUnsigned(c, hour) && takeSeparator(c) && takeUnsigned(c, minute) &&
           takeSeparator(c) && takeNumber(c, seconds) && takeInt(c, zone));
}

void JcampHeader::readChamber(std::string_view text, char chamberText[5], float values[3])
{
    // Clearing all five bytes keeps the name terminated, as at most three are copied.
    std::memset(chamberText, 0, 5);
    if (text.empty()) {
        values[0] = values[1] = values[2] = UNSET_VALUE;
        return;
    }
    // Up to three characters before the first comma name the chamber; three numbers follow,
    // each after one separator, and each read on its own.
    const std::size_t comma = text.find(',');
    const std::size_t nameLength = comma == std::string_view::npos ? text.size() : comma;
    std::memcpy(chamberText, text.data(), nameLength < 3 ? nameLength : 3);
    // The cursor starts on the comma itself, which is the first separator taken. Without a comma
    // it starts at the end, and all three numbers become UNSET_VALUE.
    Cursor c(text.substr(comma == std::string_view::npos ? text.size() : comma));
    // A missing number does not stop the later ones: "AB,1,,3" gives 1, UNSET_VALUE and 3, because
    // the failed read leaves the next comma in place.
    for (int k = 0; k < 3; ++k)
        if (!takeSeparator(c) || !takeNumber(c, values[k]))
            values[k] = UNSET_VALUE;
}

// Files one record under the field its label names. Labels are compared exactly, so they must
// arrive spelled as in the tables. An unlisted label is ignored and still returns JCAMP_OK; only
// decoding XYDATA can return another status.
JcampStatus JcampHeader::applyRecord(const JcampRecord& record, const JcampLines& lines)
{
    const std::string& l = record.label;
    const std::string_view text = record.text(lines);
    if (l == "XYDATA")
        return decodeXyData(record, lines);

    struct RefField {
        const char* label;
        const JcampRecord* JcampHeader::*field;
    };
    // The table holds pointers to members, not addresses inside one header, so a single static
    // copy serves every JcampHeader.
    static const RefField refs[] = {
        {"TITLE", &JcampHeader::title},
        {"ORIGIN", &JcampHeader::origin},
        {"OWNER", &JcampHeader::owner},
        {".CARRIERGAS", &JcampHeader::carrierGas},
        {".DRIFTGAS", &JcampHeader::driftGas},
        {".IONPOLARITY", &JcampHeader::ionPolarity},
        {".IONIZATIONMODE", &JcampHeader::ionizationMode},
        {"XUNITS", &JcampHeader::xUnits},
        {"YUNITS", &JcampHeader::yUnits},
        {"SOURCEREFERENCE", &JcampHeader::sourceReference},
        {"CROSSREFERENCE", &JcampHeader::crossReference},
        {"SAMPLEDESCRIPTION", &JcampHeader::sampleDescription},
        {"CASNAME", &JcampHeader::casName},
        {"IUPACNAME", &JcampHeader::iupacName},
        {"NAMES", &JcampHeader::names},
        {"MOLFORM", &JcampHeader::molForm},
        {"CASREGISTRYNO", &JcampHeader::casRegistryNo},
        {"CONCENTRATIONS", &JcampHeader::concentrations},
        {"SPECTROMETERDATASYSTEM", &JcampHeader::spectrometerDataSystem},
        {"INSTRUMENTALPARAMETERS", &JcampHeader::instrumentalParameters},
        {"DATAPROCESSING", &JcampHeader::dataProcessing},
        {"COMMENT", &JcampHeader::comment},
        {"XLABEL", &JcampHeader::xLabel},
        {"YLABEL", &JcampHeader::yLabel},
        {".REDUCEDMOBILITY", &JcampHeader::reducedMobility},
        {".IONIZATIONSOURCE", &JcampHeader::ionizationSource},
    };
    for (const RefField& r : refs) {
        if (l == r.label) {
            // Keeps the record's address, not a copy: the record must neither move nor be
            // destroyed while the header is in use. A repeated label replaces the earlier record.
            this->*r.field = &record;
            return JCAMP_OK;
        }
    }

    struct FloatField {
        const char* label;
        float JcampHeader::*field;
    };
    static const FloatField floats[] = {
        {"JCAMPDX", &JcampHeader::version},
        {".IMSPRESSURE", &JcampHeader::imsPressure},
        {".SHUTTEROPENINGTIME", &JcampHeader::shutterOpeningTime},
        {"FIRSTY", &JcampHeader::firstY},
        {"MAXX", &JcampHeader::maxX},
        {"MINX", &JcampHeader::minX},
        {"MAXY", &JcampHeader::maxY},
        {"MINY", &JcampHeader::minY},
        {".IONIZATIONENERGY", &JcampHeader::ionizationEnergy},
        {".DRIFTGASFLOW", &JcampHeader::driftGasFlow},
        {".CARRIERGASMOISTURE", &JcampHeader::carrierGasMoisture},
        {".SHUTTERGRIDPOTENTIAL", &JcampHeader::shutterGridPotential},
        {".REPETITIONRATE", &JcampHeader::repetitionRate},
    };
    for (const FloatField& f : floats) {
        if (l == f.label) {
            // A repeated label overwrites the earlier value, even with UNSET_VALUE when its text
            // holds no number.
            this->*f.field = readFloat(text);
            return JCAMP_OK;
        }
    }

    // These labels need other types or readers than the float table offers, hence the chain.
    if (l == "FIRSTX")
        firstX = readDouble(text);
    else if (l == "LASTX")
        lastX = readDouble(text);
    else if (l == "XFACTOR")
        xFactor = readDouble(text);
    else if (l == "YFACTOR")
        yFactor = readDouble(text);
    else if (l == "NPOINTS")
        nPoints = readUnsigned(text);
    else if (l == "BLOCKID")
        blockId = readUnsigned(text);
    else if (l == ".AVERAGES")
        averages = readInt(text);
    else if (l == "DATATYPE")
        dataType = dataTypeCode(text);
    else if (l == "DATACLASS")
        dataClass = readDataClass(text);
    else if (l == ".ELECTRICFIELD")
        readFloatPair(text, electricField[0], electricField[1]);
    else if (l == ".IMSTEMPERATURE")
        readFloatPair(text, imsTemperature[0], imsTemperature[1]);
    else if (l == ".CARRIERGASFLOW")
        readFloatPair(text, carrierGasFlow[0], carrierGasFlow[1]);
    else if (l == "DATE")
        readDate(text, year, month, day);
    else if (l == "TIME")
        readTime(text, hour, minute, seconds);
    else if (l == "LONGDATE")
        readLongDate(text);
    else if (l == ".IONIZATIONCHAMBER")
        readChamber(text, ionizationChamberText, ionizationChamber);
    else if (l == ".DRIFTCHAMBER")
        readChamber(text, driftChamberText, driftChamber);
    return JCAMP_OK;
}
