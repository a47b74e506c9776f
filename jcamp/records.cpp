// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/guarded.h"
#include "jcamp/jcamp.h"

#include <string>
#include <utility>

namespace
{

// Turns a loaded text into records, the records into blocks and the blocks into headers, then
// reports what went wrong or looks damaged. The stages refer to each other by position: a record
// holds line numbers, a block holds record indexes, and the headers follow the order of the data
// blocks. They must therefore run in order, and each one drops its own old results and those of
// later stages before it builds. The two decoding entry points run the whole chain and stop at the
// first status other than JCAMP_OK, with the reason left in problem.
bool beginsWithHashes(std::string_view line)
{
    return line.size() >= 2 && line[0] == '#' && line[1] == '#';
}

// A line such as "##ABC" without an equals sign starts no record, yet buildRecords still ends the
// preceding record there, because it looks for the hashes alone.
bool startsRecord(std::string_view line)
{
    return beginsWithHashes(line) && line.find('=') != std::string_view::npos;
}

// Compares a text with an upper-case name, upper-casing the text's letters a to z only.
bool equalsUpper(std::string_view text, std::string_view name)
{
    if (text.size() != name.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i])
            return false;
    }
    return true;
}

} // namespace

// Copies at most 255 characters of the name, so the label does not depend on the line it was cut
// from. The value's offset is not set here; the caller does that.
JcampStatus JcampRecord::init(std::size_t first, std::size_t count, std::string_view name)
{
    return guarded([&] {
        firstLine = first;
        lineCount = count;
        label.assign(name.substr(0, 255));
        return JCAMP_OK;
    });
}

// Gives the part of the record's first line after valueOffset, as a view into lines rather than a
// copy. Continuation lines are not included. The length test matters because substr throws when
// its start lies beyond the end.
std::string_view JcampRecord::text(const JcampLines& lines) const
{
    const std::string_view line = lines.text(firstLine);
    return valueOffset <= line.size() ? line.substr(valueOffset) : std::string_view();
}

// The code is the position in the table plus one, so the order of the names is part of the result:
// "Infrared Spectrum" matches index 1 and gives 2. LINK gives 1 and an unknown name 0, which is
// why readHeaders takes codes above 1 as data blocks. The whole text must match; a trailing blank
// gives 0.
int dataTypeCode(std::string_view text)
{
    static constexpr std::string_view types[] = {
        "LINK",
        "INFRARED SPECTRUM",
        "INFRARED PEAK TABLE",
        "INFRARED INTERFEROGRAM",
        "INFRARED TRANSFORMED SPECTRUM",
        "RAMAN SPECTRUM",
        "NMR FID",
        "NMR SPECTRUM",
        "NMR PEAK TABLE",
        "NMR PEAK ASSIGNMENTS",
        "MASS SPECTRUM",
        "CONTINUOUS MASS SPECTRUM",
        "ION MOBILITY SPECTRUM",
        "IMS PEAK TABLE",
        "IMS PEAK ASSIGNMENTS",
    };
    for (std::size_t i = 0; i < sizeof types / sizeof types[0]; ++i)
        if (equalsUpper(text, types[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

// Works as dataTypeCode does, with codes 1 to 6 in table order and 0 for no match: "xypoints"
// gives 2.
int readDataClass(std::string_view text)
{
    static constexpr std::string_view forms[] = {"XYDATA",      "XYPOINTS", "PEAK TABLE",
                                                 "ASSIGNMENTS", "RADATA",   "NTUPLES"};
    for (std::size_t i = 0; i < sizeof forms / sizeof forms[0]; ++i)
        if (equalsUpper(text, forms[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

// Needs lines to be set. Requiring the title at the very start also means that the first record
// buildRecords finds is a TITLE, so buildBlocks has a block open from its first record on.
JcampStatus JcampFile::finishLoad()
{
    lines->normalise();
    const std::string_view first = lines->text(0);
    if (first.substr(0, 8) != "##TITLE=") {
        // The order of the tests picks the most specific reason: an empty file is reported as such
        // before its line ends are considered, and a missing title is what remains.
        problem = lines->empty()                    ? JcampProblem::Empty
                  : lines->carriageReturnLineEnds() ? JcampProblem::CarriageReturnLineEnds
                                                    : JcampProblem::NoTitle;
        return JCAMP_NOT_JCAMP;
    }
    return JCAMP_OK;
}

// Discarding from Records clears all three lists, from Blocks keeps the records, and from Headers
// keeps both records and blocks.
void JcampFile::discardFrom(Stage stage)
{
    // What a stage builds refers to what the stages before it built: it goes with them.
    headersRead = false;
    headers.clear();
    dataBlockCount = 0;
    if (stage <= Stage::Blocks) {
        blocks.clear();
        blockCount = 0;
    }
    if (stage <= Stage::Records) {
        records.clear();
        recordCount = 0;
    }
}

JcampStatus JcampFile::load(const std::string& path)
{
    return guarded([&] {
        // The old records hold line numbers of the old text, so they go before lines is replaced;
        // a failed read then leaves none behind.
        discardFrom(Stage::Records);
        lines = std::make_unique<JcampLines>();
        const JcampStatus st = lines->read(path);
        if (st != JCAMP_OK) {
            problem = JcampProblem::CannotRead;
            return st;
        }
        return finishLoad();
    });
}

JcampStatus JcampFile::loadText(std::string text)
{
    return guarded([&] {
        discardFrom(Stage::Records);
        lines = std::make_unique<JcampLines>();
        lines->assign(std::move(text));
        return finishLoad();
    });
}

// Makes two passes over the lines: one counts the record starts to size the vector, the other cuts
// the records.
JcampStatus JcampFile::buildRecords()
{
    if (!lines)
        return JCAMP_NOT_READY;
    return guarded([&] {
        discardFrom(Stage::Records);

        const std::size_t count = lines->count();
        std::size_t starts = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (startsRecord(lines->text(i)))
                ++starts;
        // recordCount has 32 bits, so a larger count is refused before memory is reserved for it.
        if (starts > UINT32_MAX)
            return JCAMP_NO_MEMORY;
        records.reserve(starts);

        std::size_t i = 0;
        while (i < count) {
            const std::string_view line = lines->text(i);
            if (!startsRecord(line)) {
                ++i;
                continue;
            }
            // startsRecord has ensured that an equals sign exists, and it cannot be before index
            // 2, so eq - 2 does not wrap. For "##TITLE=x", eq is 7, the label "TITLE" and the
            // value's offset 8.
            const std::size_t eq = line.find('=');
            std::string_view label = line.substr(2, eq - 2);
            if (label.empty())
                label = "COMMENT"; // "##=" is the standard's comment record
            std::size_t j = i + 1;
            while (j < count && !beginsWithHashes(lines->text(j)))
                ++j;
            // Trailing empty lines belong to no record; an empty value moves the record's start
            // to its first non-empty continuation line.
            while (j > i + 1 && lines->text(j - 1).empty())
                --j;
            std::size_t start = i;
            std::size_t offset = eq + 1;
            while (start < j - 1 && lines->text(start).size() <= (start == i ? offset : 0)) {
                ++start;
                offset = 0;
            }
            JcampRecord record;
            if (record.init(start, j - start, label) != JCAMP_OK)
                return JCAMP_NO_MEMORY;
            record.valueOffset = offset;
            records.push_back(std::move(record));
            i = j;
        }
        recordCount = static_cast<std::uint32_t>(records.size());
        return JCAMP_OK;
    });
}

// Gives one block per TITLE, in file order. Nested blocks stand in the same flat list as the one
// enclosing them, and their record ranges may overlap.
JcampStatus JcampFile::buildBlocks()
{
    if (records.empty())
        return JCAMP_NOT_READY;
    return guarded([&] {
        discardFrom(Stage::Blocks);

        std::size_t titles = 0;
        for (const JcampRecord& r : records)
            if (r.label == "TITLE")
                ++titles;
        blocks.resize(titles);
        blockCount = static_cast<std::uint32_t>(titles);

        std::size_t b = JcampBlock::None; // index of the block opened last
        for (std::size_t r = 0; r < records.size(); ++r) {
            const std::string& label = records[r].label;
            if (label == "TITLE") {
                b = b == JcampBlock::None ? 0 : b + 1;
                blocks[b].first = r;
            } else if (b == JcampBlock::None) {
                continue; // cannot happen after the title check, but costs nothing to guard
            } else if (label == "END") {
                // An END closes the innermost block still open, so a link block that encloses
                // other blocks gets its own END after theirs.
                for (std::size_t k = b + 1; k-- > 0;) {
                    // With the records TITLE, TITLE, END, TITLE, END, END, the END at index 2
                    // closes block 1 and the one at 4 closes block 2. The last one finds both
                    // closed and closes block 0, which spans records 0 to 5. An END with no block
                    // open changes nothing.
                    if (blocks[k].last == JcampBlock::None) {
                        blocks[k].last = r;
                        break;
                    }
                }
            } else if (label == "DATATYPE") {
                // The type goes to the block opened last, and not after its END: a DATATYPE that
                // follows a nested block's END must not overwrite that block's type.
                if (blocks[b].last == JcampBlock::None)
                    blocks[b].dataType = dataTypeCode(records[r].text(*lines));
            }
        }
        // A block left without an END ends just before the next block's TITLE, the last one at the
        // file's last record, so that its own records are still read.
        for (std::size_t k = 0; k < blocks.size(); ++k)
            if (blocks[k].last == JcampBlock::None)
                blocks[k].last = k + 1 < blocks.size() ? blocks[k + 1].first - 1 : records.size() - 1;
        return JCAMP_OK;
    });
}

// Builds one header per data block by applying the block's records in file order, while keeping
// the totals within the reader's limits.
JcampStatus JcampFile::readHeaders()
{
    if (blocks.empty())
        return JCAMP_NOT_READY;
    return guarded([&] {
        discardFrom(Stage::Headers);
        std::size_t dataBlocks = 0;
        for (const JcampBlock& b : blocks)
            if (b.dataType > 1)
                ++dataBlocks;
        dataBlockCount = static_cast<std::uint32_t>(dataBlocks);
        // Only link blocks or unknown data types: nothing to convert, and zeros would only
        // hide that the file must be recorded again.
        if (dataBlocks == 0) {
            problem = lines->carriageReturnLineEnds() ? JcampProblem::CarriageReturnLineEnds
                                                      : JcampProblem::NoDataBlock;
            return JCAMP_NOT_JCAMP;
        }
        headers.resize(dataBlocks);

        std::size_t k = 0;
        std::size_t values = 0;
        for (const JcampBlock& b : blocks) {
            if (b.dataType <= 1)
                continue;
            // The filter above is the one used for counting, so k stays below the size of headers.
            JcampHeader& h = headers[k++];
            if (b.last == JcampBlock::None)
                continue;
            for (std::size_t r = b.first; r <= b.last && r < records.size(); ++r) {
                const JcampStatus st = h.applyRecord(records[r], *lines);
                if (st != JCAMP_OK) {
                    // Other failures leave problem as it is, and noteProblem names a remaining
                    // JCAMP_NO_MEMORY.
                    if (h.nPoints > JcampMaxPoints)
                        problem = JcampProblem::TooManyPoints;
                    return st;
                }
            }
            // The sum runs over all blocks and is tested after each, so decoding stops at the
            // block that passes the limit.
            values += h.ordinates.size();
            if (h.nPoints > JcampMaxPoints || values > JcampMaxValues) {
                problem =
                    h.nPoints > JcampMaxPoints ? JcampProblem::TooManyPoints : JcampProblem::TooManyValues;
                return JCAMP_NO_MEMORY;
            }
        }
        // The text file has the first block's points as lines and one column per data block.
        if (static_cast<std::size_t>(headers[0].nPoints) * (dataBlocks + 1) > JcampMaxValues) {
            // The abscissa counts as a column: 1000 points and 3 data blocks make 1000 * 4 = 4000
            // values.
            problem = JcampProblem::TooManyValues;
            return JCAMP_NO_MEMORY;
        }
        // Set last, so that after an early return the text export refuses the partly filled
        // headers.
        headersRead = true;
        return JCAMP_OK;
    });
}

JcampStatus JcampFile::buildAfterLoad()
{
    JcampStatus st = buildRecords();
    if (st == JCAMP_OK)
        st = buildBlocks();
    if (st == JCAMP_OK)
        st = readHeaders();
    return st;
}

// Clears the reason of an earlier run first, since noteProblem fills in NoMemory only where it
// finds None.
JcampStatus JcampFile::decode(const std::string& path)
{
    problem = JcampProblem::None;
    JcampStatus st = load(path);
    if (st == JCAMP_OK)
        st = buildAfterLoad();
    return noteProblem(st);
}

JcampStatus JcampFile::decodeText(std::string text)
{
    problem = JcampProblem::None;
    JcampStatus st = loadText(std::move(text));
    if (st == JCAMP_OK)
        st = buildAfterLoad();
    return noteProblem(st);
}

JcampStatus JcampFile::noteProblem(JcampStatus st)
{
    // What no stage named: an allocation that failed.
    if (st == JCAMP_NO_MEMORY && problem == JcampProblem::None)
        problem = JcampProblem::NoMemory;
    if (st == JCAMP_OK)
        problem = JcampProblem::None;
    return st;
}

// Joins the blocks' lists in block order.
std::vector<JcampYCheck> JcampFile::yCheckMismatches() const
{
    std::vector<JcampYCheck> all;
    for (const JcampHeader& h : headers)
        all.insert(all.end(), h.yCheckMismatches.begin(), h.yCheckMismatches.end());
    return all;
}

// A wrong point count in any block takes precedence over line checks. Failing that, the earliest
// failed line of the whole file is reported.
JcampDamage JcampFile::damage() const
{
    JcampDamage found;
    for (const JcampHeader& h : headers) {
        // An NPOINTS record after the data may also ask for more points than were kept.
        if (h.hasXyData && (h.decodedPoints != h.nPoints || h.ordinates.size() != h.nPoints)) {
            found.kind = JcampDamage::Kind::PointCount;
            found.expected = h.nPoints;
            // If NPOINTS is 100 but 120 points are decoded, 100 are kept; should a later NPOINTS
            // then say 120, the decoded count agrees and the 100 kept are what is reported.
            found.points = h.decodedPoints != h.nPoints ? h.decodedPoints : h.ordinates.size();
            return found;
        }
    }
    for (const JcampHeader& h : headers) {
        std::size_t line = h.abscissaFailureLine;
        // Mismatches come in file order: the first is the block's earliest.
        if (!h.yCheckMismatches.empty() && (line == 0 || h.yCheckMismatches.front().line < line))
            line = h.yCheckMismatches.front().line;
        if (line != 0 && (found.line == 0 || line < found.line)) {
            found.kind = JcampDamage::Kind::LineCheck;
            found.line = line;
        }
    }
    return found;
}

// Returns an empty string when no damage was found.
std::string damageText(const JcampDamage& damage)
{
    switch (damage.kind) {
    case JcampDamage::Kind::PointCount:
        return "NPOINTS = " + std::to_string(damage.expected) + ", " + std::to_string(damage.points) +
               " points lus";
    case JcampDamage::Kind::LineCheck:
        return "contrôle de la ligne " + std::to_string(damage.line) + " en échec";
    case JcampDamage::Kind::None:
        break;
    }
    return std::string();
}

// Gives the reason in French, with the limits taken from the constants that readHeaders tests.
// None gives an empty string.
std::string problemText(JcampProblem problem)
{
    switch (problem) {
    case JcampProblem::CannotRead:
        return "impossible de lire le fichier";
    case JcampProblem::Empty:
        return "le fichier est vide";
    case JcampProblem::CarriageReturnLineEnds:
        return "ses lignes finissent par un retour chariot seul (CR), sans saut de ligne (LF)";
    case JcampProblem::NoTitle:
        return "le fichier ne commence pas par ##TITLE=";
    case JcampProblem::NoDataBlock:
        return "le fichier ne contient aucun bloc de données";
    case JcampProblem::TooManyPoints:
        return "le spectre a plus de " + std::to_string(JcampMaxPoints) + " points, la limite du lecteur";
    case JcampProblem::TooManyValues:
        return "le fichier a plus de " + std::to_string(JcampMaxValues) + " valeurs, la limite du lecteur";
    case JcampProblem::NoMemory:
        return "mémoire insuffisante";
    case JcampProblem::None:
        break;
    }
    return std::string();
}
