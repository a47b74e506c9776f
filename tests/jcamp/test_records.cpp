// SPDX-License-Identifier: GPL-3.0-or-later
// Lines, normalisation, the title check, labelled data records and blocks.

#include "check.h"
#include "util.h"

using namespace testutil;

namespace
{

std::vector<std::string> normalised(const std::string& text)
{
    JcampLines lines;
    lines.assign(text);
    lines.normalise();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.count(); ++i)
        out.emplace_back(lines.text(i));
    return out;
}

std::vector<std::string> labels(const JcampFile& f)
{
    std::vector<std::string> out;
    for (const JcampRecord& r : f.records)
        out.push_back(r.label);
    return out;
}

JcampStatus cut(JcampFile& f, const std::string& text)
{
    JcampStatus st = f.loadText(text);
    if (st == JCAMP_OK)
        st = f.buildRecords();
    if (st == JCAMP_OK)
        st = f.buildBlocks();
    return st;
}

} // namespace

TEST_CASE(linesEndAtLineFeedsWithoutCarriageReturns)
{
    CHECK_EQ(normalised("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    // A last line feed leaves one empty line after it; an empty file is one empty line.
    CHECK_EQ(normalised("a\n"), (std::vector<std::string>{"a", ""}));
    CHECK_EQ(normalised(""), (std::vector<std::string>{""}));
    // A carriage return elsewhere stays (it is no blank).
    CHECK_EQ(normalised("a\rb\n"), (std::vector<std::string>{"a\rb", ""}));
}

TEST_CASE(longLinesAreReadWholeAndNothingAfterThemIsLost)
{
    ScratchDir dir;
    const std::string longLine = "4000" + std::string(100000, 'J');
    writeFile(dir.file("long.jdx"), "##TITLE=x\n" + longLine + "\n" + std::string(200, 'A') + "\nlast");
    JcampLines lines;
    CHECK_EQ(lines.read(dir.file("long.jdx")), JCAMP_OK);
    CHECK_EQ(lines.count(), std::size_t(4));
    CHECK_EQ(lines.text(1).size(), longLine.size());
    CHECK_EQ(lines.text(2).size(), std::size_t(200));
    CHECK_EQ(std::string(lines.text(3)), std::string("last"));
    CHECK(lines.text(4).empty()); // beyond the last line
}

TEST_CASE(normalisationCleansLinesAndLabels)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\t  12 34\t ", "12 34"},
        {"4000 1 2   $$ a note", "4000 1 2"},
        {"$$ only a comment", ""},
        {"a $ b $$ c", "a $ b"},
        {"  ##title =  Sample 1", "##TITLE=Sample 1"},
        {"##Data Type= infrared spectrum", "##DATATYPE=infrared spectrum"},
        {"##data-type=x", "##DATATYPE=x"},
        {"##DATA_TYPE=x", "##DATATYPE=x"},
        {"##x_units=1/CM", "##XUNITS=1/CM"},
        {"##x/units=a b", "##XUNITS=a b"},
        {"##NPOINTS=1976 $$ points", "##NPOINTS=1976"},
        {"##XYDATA=  (X++(Y..Y))", "##XYDATA=(X++(Y..Y))"},
        {"##no equals sign here", "##NOEQUALSSIGNHERE"},
        {"##.ims pressure=1", "##.IMSPRESSURE=1"},
        {"##=remark", "##=remark"},
    };
    for (const auto& [in, out] : cases)
        CHECK_EQ(normalised(in)[0], out);
    // A NUL byte ends its line, as a C string would.
    CHECK_EQ(normalised(std::string("12 3\0 45", 8))[0], std::string("12 3"));
    // Each line by itself, wherever in the file the TAB, the comment or the NUL byte is.
    CHECK_EQ(normalised(std::string("1 2\n3\t4 $$ c\n5\0 6\n7", 19)),
             (std::vector<std::string>{"1 2", "3 4", "5", "7"}));
    // Values keep their case; only the label changes.
    CHECK_EQ(normalised("##origin=Lab Korval")[0], std::string("##ORIGIN=Lab Korval"));
}

TEST_CASE(theFirstLineMustBeATitleRecord)
{
    const std::vector<std::pair<std::string, JcampStatus>> cases = {
        {"##TITLE=\n##END=\n", JCAMP_OK},
        {"##TITLE=abc\n", JCAMP_OK},
        {"  ##title = abc\n", JCAMP_OK},
        {"\t##Title=abc", JCAMP_OK},
        {"#TITLE=abc\n", JCAMP_NOT_JCAMP},
        {"$$ comment\n##TITLE=abc\n", JCAMP_NOT_JCAMP},
        {"\n##TITLE=abc\n", JCAMP_NOT_JCAMP},
        {"##JCAMPDX=4.24\n##TITLE=abc\n", JCAMP_NOT_JCAMP},
        {"", JCAMP_NOT_JCAMP},
        {"##TITLE", JCAMP_NOT_JCAMP},
    };
    for (const auto& [text, status] : cases) {
        JcampFile f;
        CHECK_EQ(f.loadText(text), status);
    }
    JcampFile f;
    CHECK_EQ(f.load("/nonexistent/folder/file.jdx"), JCAMP_CANNOT_OPEN_INPUT);
    ScratchDir dir;
    CHECK_EQ(f.load(dir.path()), JCAMP_CANNOT_OPEN_INPUT); // a folder cannot be read as a file
    writeFile(dir.file("empty.jdx"), "");
    CHECK_EQ(f.load(dir.file("empty.jdx")), JCAMP_NOT_JCAMP);
}

TEST_CASE(recordsTakeTheirLabelsValuesAndContinuationLines)
{
    JcampFile f;
    CHECK_EQ(cut(f, "##TITLE=a\n"
                    "##=a remark\n"
                    "##XYDATA=(X++(Y..Y))\n"
                    "1 2 3\n"
                    "4 5 6\n"
                    "\n"
                    "\n"
                    "## no equals: ends the data, starts nothing\n"
                    "orphan line\n"
                    "##COMMENT=\n"
                    "\n"
                    "first continuation\n"
                    "second\n"
                    "##END="),
             JCAMP_OK);
    CHECK_EQ(labels(f), (std::vector<std::string>{"TITLE", "COMMENT", "XYDATA", "COMMENT", "END"}));
    CHECK_EQ(f.recordCount, 5u);
    const JcampLines& lines = *f.lines;
    CHECK_EQ(std::string(f.records[0].text(lines)), std::string("a"));
    CHECK_EQ(std::string(f.records[1].text(lines)), std::string("a remark"));
    // The XYDATA record runs from its label to its last data line; the empty lines are not its own.
    CHECK_EQ(f.records[2].firstLine, std::size_t(2));
    CHECK_EQ(f.records[2].lineCount, std::size_t(3));
    CHECK_EQ(std::string(f.records[2].text(lines)), std::string("(X++(Y..Y))"));
    // An empty value: the record starts at its first non-empty continuation line.
    CHECK_EQ(f.records[3].firstLine, std::size_t(11));
    CHECK_EQ(f.records[3].lineCount, std::size_t(2));
    CHECK_EQ(std::string(f.records[3].text(lines)), std::string("first continuation"));
    CHECK_EQ(std::string(f.records[4].text(lines)), std::string(""));
    // Building the records again gives the same records.
    CHECK_EQ(f.buildRecords(), JCAMP_OK);
    CHECK_EQ(labels(f), (std::vector<std::string>{"TITLE", "COMMENT", "XYDATA", "COMMENT", "END"}));
    CHECK_EQ(std::string(f.records[1].text(lines)), std::string("a remark"));
}

TEST_CASE(labelsAreCutAt255Characters)
{
    JcampFile f;
    CHECK_EQ(cut(f, "##TITLE=a\n##" + std::string(300, 'Q') + "=1\n##END=\n"), JCAMP_OK);
    CHECK_EQ(f.records[1].label, std::string(255, 'Q'));
}

TEST_CASE(blocksPairTitlesWithTheirEnds)
{
    JcampFile f;
    // A link block around two data blocks: each END closes the innermost open block.
    CHECK_EQ(cut(f, "##TITLE=link\n##DATATYPE=LINK\n"
                    "##TITLE=one\n##DATATYPE=infrared spectrum\n##END=\n"
                    "##TITLE=two\n##DATATYPE=Infrared Spectrum\n##END=\n"
                    "##END=\n"),
             JCAMP_OK);
    CHECK_EQ(f.blockCount, 3u);
    CHECK_EQ(f.blocks[0].dataType, 1);
    CHECK_EQ(f.blocks[0].first, std::size_t(0));
    CHECK_EQ(f.blocks[0].last, std::size_t(8));
    CHECK_EQ(f.blocks[1].dataType, 2);
    CHECK_EQ(f.blocks[1].last, std::size_t(4));
    CHECK_EQ(f.blocks[2].first, std::size_t(5));
    CHECK_EQ(f.blocks[2].last, std::size_t(7));

    // TITLE, TITLE, END, END: the first END closes the second block.
    CHECK_EQ(cut(f, "##TITLE=a\n##TITLE=b\n##END=\n##END=\n"), JCAMP_OK);
    CHECK_EQ(f.blocks[1].last, std::size_t(2));
    CHECK_EQ(f.blocks[0].last, std::size_t(3));

    // A DATATYPE after its block's END changes nothing; an END with no open block is passed over.
    CHECK_EQ(cut(f, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##END=\n##DATATYPE=LINK\n##END=\n"), JCAMP_OK);
    CHECK_EQ(f.blocks[0].dataType, 2);
    CHECK_EQ(f.blocks[0].last, std::size_t(2));

    // Without END, the last block ends at the file's last record.
    CHECK_EQ(cut(f, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=3\n"), JCAMP_OK);
    CHECK_EQ(f.blocks[0].last, std::size_t(2));

    // A block other than the last without END ends before the next block's TITLE.
    CHECK_EQ(cut(f, "##TITLE=a\n##NPOINTS=3\n##TITLE=b\n##NPOINTS=4\n##END=\n"), JCAMP_OK);
    CHECK_EQ(f.blocks[0].last, std::size_t(1));
    CHECK_EQ(f.blocks[1].last, std::size_t(4));
}

TEST_CASE(stagesRunOutOfOrderReportNotReady)
{
    JcampFile f;
    CHECK_EQ(f.buildRecords(), JCAMP_NOT_READY);
    CHECK_EQ(f.buildBlocks(), JCAMP_NOT_READY);
    CHECK_EQ(f.readHeaders(), JCAMP_NOT_READY);
    CHECK_EQ(f.writeText("/dev/null", ";"), JCAMP_NOT_READY);
    CHECK_EQ(f.loadText(spectrum("4000 1 2 3 4 5\n")), JCAMP_OK);
    CHECK_EQ(f.buildBlocks(), JCAMP_NOT_READY);
    CHECK_EQ(f.buildRecords(), JCAMP_OK);
    CHECK_EQ(f.readHeaders(), JCAMP_NOT_READY);
    CHECK_EQ(f.buildBlocks(), JCAMP_OK);
    CHECK_EQ(f.writeTextToStandardOutput(";"), JCAMP_NOT_READY);
    CHECK_EQ(f.readHeaders(), JCAMP_OK);
    // Every stage may run again; a new load drops what the old lines gave.
    CHECK_EQ(f.readHeaders(), JCAMP_OK);
    CHECK_EQ(f.headers.size(), std::size_t(1));
    CHECK_EQ(f.loadText(spectrum("4000 1\n")), JCAMP_OK);
    CHECK(f.records.empty());
    CHECK_EQ(f.readHeaders(), JCAMP_NOT_READY);
}
