// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JCAMP-DX reader: lines, labelled data records, blocks, headers and XYDATA decoding, and the
// two-column text export. Plain C++17 without any user-interface dependency; a conversion keeps all
// its state in its JcampFile, so conversions may run on several threads at once.

#include "jcamp/platform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Status of every stage; the first non-zero status stops a conversion. There is no status 5.
enum JcampStatus : int {
    JCAMP_OK = 0,
    JCAMP_NO_MEMORY = 1,          // an allocation failed, or the file asks for more than the reader holds
    JCAMP_CANNOT_OPEN_INPUT = 2,  // the JCAMP-DX file cannot be read
    JCAMP_CANNOT_OPEN_OUTPUT = 3, // the text file cannot be written
    JCAMP_NOT_JCAMP = 4,          // no title record first, or no data block at all
    JCAMP_NOT_READY = 6,          // a stage ran before the stage whose output it needs
};

// Marks a numeric header field that the file did not give (or gave unreadably).
constexpr float UNSET_VALUE = 3.4e38f;

// Bounds on what one file may make the reader allocate or write: points per block, and ordinates
// (over all blocks) or text cells (lines times columns) per file. Fuzzing builds lower them.
#ifndef JCAMP_MAX_POINTS
#define JCAMP_MAX_POINTS 16777216
#endif
constexpr std::uint32_t JcampMaxPoints = JCAMP_MAX_POINTS;
constexpr std::size_t JcampMaxValues = 4 * static_cast<std::size_t>(JCAMP_MAX_POINTS);

// The file's text as lines. Line ends are "\n" or "\r\n"; lines may be of any length. The text is
// held in one buffer, and normalisation shortens lines in place.
class JcampLines
{
  public:
    // Reads the whole file; JCAMP_CANNOT_OPEN_INPUT when it cannot be opened or read.
    [[nodiscard]] JcampStatus read(const std::string& path);
    // Takes the given text as the file's content (what read() does after reading).
    void assign(std::string text);
    // TABs to blanks, leading and trailing blanks and "$$" comments removed, labels upper-cased with
    // blanks, "-", "/" and "_" removed, blanks after a label's "=" removed. A NUL byte ends its line.
    void normalise();

    std::size_t count() const { return spans.size(); }
    // Whether the file was empty.
    bool empty() const { return buffer.empty(); }
    // Whether its lines end with a carriage return alone: it has carriage returns but not one line
    // feed, so that it reads as one line.
    bool carriageReturnLineEnds() const { return carriageReturnsOnly; }
    // Line i, or an empty text beyond the last line.
    std::string_view text(std::size_t i) const
    {
        return i < spans.size() ? std::string_view(buffer.data() + spans[i].begin, spans[i].length)
                                : std::string_view();
    }

  private:
    struct Span {
        std::size_t begin;
        std::size_t length;
    };
    void split();
    std::string buffer;
    std::vector<Span> spans;
    bool carriageReturnsOnly = false;
};

// One labelled data record: its lines run from firstLine for lineCount lines (at least 1). The
// record's text is its first line from valueOffset on (what follows the label's "=").
class JcampRecord
{
  public:
    std::size_t firstLine = 0;
    std::size_t lineCount = 0;
    std::size_t valueOffset = 0;
    std::string label; // normalised, without "##" and "=", at most 255 characters

    [[nodiscard]] JcampStatus init(std::size_t firstLine, std::size_t lineCount, std::string_view label);
    std::string_view text(const JcampLines& lines) const;
};

// One block, from its TITLE record to its END record (indices into the file's records).
struct JcampBlock {
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    int dataType = 0;
    std::size_t first = 0;
    std::size_t last = None;
};

// The kind of the last value-giving token of a data line.
enum class JcampValueKind { None, Plain, Sqz, Dif };

// The abscissa of a data line as written, and its value as a quick reading gives it: within a
// relative 2^-51 of the exact value when the text is [sign] digits [. digits] with 1 to 19 digits,
// NaN for any other text.
struct JcampAbscissa {
    std::string_view text;
    double quick = 0;
};

// A data line whose check value (its last ordinate, repeated first on the next line) disagrees
// with the next line. line is the 1-based line number of the line holding the check value.
struct JcampYCheck {
    std::size_t line = 0;
    double checkValue = 0;
    double nextValue = 0;
};

// The header of one data block: what its records say, and its ordinates.
class JcampHeader
{
  public:
    float version = UNSET_VALUE;
    int dataType = 0;
    int dataClass = 0;
    const JcampRecord* title = nullptr;
    const JcampRecord* origin = nullptr;
    const JcampRecord* owner = nullptr;
    float imsPressure = UNSET_VALUE;
    float electricField[2] = {UNSET_VALUE, UNSET_VALUE};
    float imsTemperature[2] = {UNSET_VALUE, UNSET_VALUE};
    float shutterOpeningTime = UNSET_VALUE;
    std::uint32_t blockId = 0;
    const JcampRecord* carrierGas = nullptr;
    const JcampRecord* driftGas = nullptr;
    const JcampRecord* ionPolarity = nullptr;
    const JcampRecord* ionizationMode = nullptr;
    double firstX = UNSET_VALUE;
    double lastX = UNSET_VALUE;
    double xFactor = UNSET_VALUE;
    double yFactor = UNSET_VALUE; // decoding uses 1 while it is unset
    float firstY = UNSET_VALUE;
    std::vector<double> ordinates; // decoded values times yFactor; at most nPoints once decoded
    std::uint32_t nPoints = 0;
    const JcampRecord* xUnits = nullptr;
    const JcampRecord* yUnits = nullptr;
    float seconds = UNSET_VALUE;
    float maxX = UNSET_VALUE;
    float minX = UNSET_VALUE;
    float maxY = UNSET_VALUE;
    float minY = UNSET_VALUE;
    int zone = 0;
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    const JcampRecord* sourceReference = nullptr;
    const JcampRecord* crossReference = nullptr;
    const JcampRecord* sampleDescription = nullptr;
    const JcampRecord* casName = nullptr;
    const JcampRecord* iupacName = nullptr;
    const JcampRecord* names = nullptr;
    const JcampRecord* molForm = nullptr;
    const JcampRecord* casRegistryNo = nullptr;
    const JcampRecord* concentrations = nullptr;
    const JcampRecord* spectrometerDataSystem = nullptr;
    const JcampRecord* instrumentalParameters = nullptr;
    const JcampRecord* dataProcessing = nullptr;
    const JcampRecord* comment = nullptr;
    const JcampRecord* xLabel = nullptr;
    const JcampRecord* yLabel = nullptr;
    float ionizationEnergy = UNSET_VALUE;
    float ionizationChamber[3] = {UNSET_VALUE, UNSET_VALUE, UNSET_VALUE};
    float driftChamber[3] = {UNSET_VALUE, UNSET_VALUE, UNSET_VALUE};
    float carrierGasFlow[2] = {UNSET_VALUE, UNSET_VALUE};
    float driftGasFlow = UNSET_VALUE;
    float carrierGasMoisture = UNSET_VALUE;
    float shutterGridPotential = UNSET_VALUE;
    float repetitionRate = UNSET_VALUE;
    int averages = 0;
    char ionizationChamberText[5] = {};
    char driftChamberText[5] = {};
    const JcampRecord* reducedMobility = nullptr;
    const JcampRecord* ionizationSource = nullptr;

    // Y-check mismatches met while decoding the XYDATA record (reported, not mended).
    std::vector<JcampYCheck> yCheckMismatches;
    // What the XYDATA record's lines gave besides their values: whether there was one, the number
    // of points they hold (also those beyond nPoints, which are counted but not kept), and the
    // first line whose abscissa is not that of its first point (1-based; 0 when none is, or
    // when FIRSTX, LASTX and NPOINTS were not given before the data).
    bool hasXyData = false;
    std::size_t decodedPoints = 0;
    std::size_t abscissaFailureLine = 0;

    // Applies one record by its label; only XYDATA can fail.
    [[nodiscard]] JcampStatus applyRecord(const JcampRecord& record, const JcampLines& lines);
    // Decodes the (X++(Y..Y)) table of the record's second and later lines into ordinates.
    [[nodiscard]] JcampStatus decodeXyData(const JcampRecord& record, const JcampLines& lines);

    // Value readers over a record's text, independent of the process locale. Text that does not
    // begin with a number reads as 0 or UNSET_VALUE, like absent text.
    static std::uint32_t readUnsigned(std::string_view text);
    static int readInt(std::string_view text);
    static float readFloat(std::string_view text);
    static double readDouble(std::string_view text);
    // Chained readers: a part that cannot be read leaves its field and all later ones as they were.
    static void readFloatPair(std::string_view text, float& first, float& second);
    static void readDate(std::string_view text, std::uint32_t& year, std::uint32_t& month,
                         std::uint32_t& day);
    static void readTime(std::string_view text, std::uint32_t& hour, std::uint32_t& minute, float& seconds);
    void readLongDate(std::string_view text);
    static void readChamber(std::string_view text, char chamberText[5], float values[3]);

    // XYDATA character classes: 0 separator, 1 digit, 2 sign, 3 SQZ, 4 DIF, 5 DUP, 6 "?", 7 end ("\0").
    static int classifyChar(char c);
    // Decodes one data line: its abscissa into *abscissa (when the line is not empty; with a null
    // abscissa it is only passed over), its values appended to values but never beyond limit
    // entries in all, the kind of its last value-giving token. Returns the number of values
    // appended.
    static std::size_t decodeLine(std::string_view text, JcampAbscissa* abscissa, std::vector<double>& values,
                                  JcampValueKind& kind, std::size_t limit = static_cast<std::size_t>(-1));

  private:
    JcampStatus decodeValues(const JcampRecord& record, const JcampLines& lines);
    static std::size_t countPointsAfter(const JcampLines& lines, std::size_t k, std::size_t last,
                                        bool pending, std::size_t points);
};

// Data-type code of a DATATYPE text (compared after upper-casing): 1 LINK, 2 to 15 the spectrum and
// table types, 0 anything else. A block is a data block when its code is greater than 1.
int dataTypeCode(std::string_view text);
// Data-table form code of a DATACLASS text: 1 XYDATA ... 6 NTUPLES, 0 anything else.
int readDataClass(std::string_view text);

// Signs that a file's data lines were altered on their way (lines lost, bytes cut or garbled on the
// line or on disk): a data block whose lines give another number of points than its NPOINTS, or
// else the first line whose abscissa or Y-check value disagrees with the lines before it. What
// the reader decodes of such a file is still its best reading, but not the spectrum as recorded.
struct JcampDamage {
    enum class Kind { None, PointCount, LineCheck };
    Kind kind = Kind::None;
    std::uint32_t expected = 0; // PointCount: the block's NPOINTS
    std::size_t points = 0;     // PointCount: the points its lines gave
    std::size_t line = 0;       // LineCheck: the line's number in the file, from 1
};

// What was found, in French, for the messages of the programs: "NPOINTS = 1976, 291 points lus"
// or "contrôle de la ligne 13 en échec" (empty for none).
std::string damageText(const JcampDamage& damage);

// Why a conversion failed, beyond its status, for the programs to say.
enum class JcampProblem {
    None,
    CannotRead,             // status 2
    Empty,                  // status 4: an empty file
    CarriageReturnLineEnds, // status 4: lines ended by a carriage return alone
    NoTitle,                // status 4: the first line is no title record
    NoDataBlock,            // status 4: no block of a known data type
    TooManyPoints,          // status 1: a block's NPOINTS beyond JcampMaxPoints
    TooManyValues,          // status 1: more values in all than JcampMaxValues
    NoMemory,               // status 1: an allocation failed
};

// The problem in French, as the programs write it after the file's name: "le fichier est vide",
// "le spectre a plus de 16777216 points, la limite du lecteur"... (empty for None).
std::string problemText(JcampProblem problem);

// One conversion: the stages run in order, each only after the one before succeeded.
class JcampFile
{
  public:
    std::uint32_t recordCount = 0;
    std::uint32_t blockCount = 0;
    std::uint32_t dataBlockCount = 0;
    std::unique_ptr<JcampLines> lines;
    std::vector<JcampRecord> records;
    std::vector<JcampBlock> blocks;
    std::vector<JcampHeader> headers;
    // Why the last stage that failed did, once decode() or decodeText() has returned.
    JcampProblem problem = JcampProblem::None;

    // Reads and normalises the file; JCAMP_NOT_JCAMP unless its first line begins with "##TITLE=".
    [[nodiscard]] JcampStatus load(const std::string& path);
    // The same from text in memory.
    [[nodiscard]] JcampStatus loadText(std::string text);
    [[nodiscard]] JcampStatus buildRecords();
    [[nodiscard]] JcampStatus buildBlocks();
    // One header per data block; JCAMP_NOT_JCAMP when the file has no data block.
    [[nodiscard]] JcampStatus readHeaders();
    // The two-column text of the headers, in memory.
    [[nodiscard]] JcampStatus text(const std::string& separator, std::string& out) const;
    // Replaces the text file atomically: written beside it, flushed to disk, then renamed over it
    // (a link at the path is replaced, not written through; a device or a pipe there is refused).
    // On any failure the old file stays as it was, the status is JCAMP_CANNOT_OPEN_OUTPUT and why
    // says why. A regular file that already holds exactly the text is left untouched.
    [[nodiscard]] JcampStatus writeText(const std::string& path, const std::string& separator,
                                        platform::Failure* why = nullptr) const;
    // Writes the same text to the standard output.
    [[nodiscard]] JcampStatus writeTextToStandardOutput(const std::string& separator) const;
    // Writes the same text into the character device or pipe at path, which is never replaced
    // (platform::writeInPlace); JCAMP_CANNOT_OPEN_OUTPUT, and why, when it cannot be.
    [[nodiscard]] JcampStatus writeTextInPlace(const std::string& path, const std::string& separator,
                                               platform::Failure* why = nullptr) const;

    // load, buildRecords, buildBlocks and readHeaders.
    [[nodiscard]] JcampStatus decode(const std::string& path);
    // The same from text in memory: loadText and the stages after it.
    [[nodiscard]] JcampStatus decodeText(std::string text);
    // Every header's Y-check mismatches, in file order.
    std::vector<JcampYCheck> yCheckMismatches() const;
    // What the checks of the data blocks found, once the headers are read.
    JcampDamage damage() const;

  private:
    enum class Stage { Records, Blocks, Headers };
    // Drops what the given stage and those after it built.
    void discardFrom(Stage stage);
    JcampStatus finishLoad();
    JcampStatus buildAfterLoad();
    JcampStatus noteProblem(JcampStatus st);
    bool headersRead = false;
};

// What a conversion reports besides its status.
struct JcampConversionDetails {
    std::vector<JcampYCheck> yChecks;
    JcampDamage damage;
    JcampProblem problem = JcampProblem::None;                 // why the JCAMP-DX file could not be converted
    platform::Failure outputFailure = platform::Failure::None; // why the text file was not written
};

// The whole conversion of one file into a text file, with its details on request: what
// AsciiExport runs for any output but a device or a pipe, which it writes in place.
JcampStatus convertJcamp(const std::string& jdxPath, const std::string& txtPath, const std::string& separator,
                         JcampConversionDetails* details = nullptr);
