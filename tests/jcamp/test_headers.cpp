// SPDX-License-Identifier: GPL-3.0-or-later
// Header fields, data types, the value readers and the choice of data blocks.

#include "check.h"
#include "util.h"

#include <cstring>

using namespace testutil;

TEST_CASE(dataTypesAreRecognisedInAnyCase)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"LINK", 1},
        {"INFRARED SPECTRUM", 2},
        {"infrared spectrum", 2},
        {"Infrared Peak Table", 3},
        {"INFRARED INTERFEROGRAM", 4},
        {"INFRARED TRANSFORMED SPECTRUM", 5},
        {"RAMAN SPECTRUM", 6},
        {"NMR FID", 7},
        {"NMR SPECTRUM", 8},
        {"NMR PEAK TABLE", 9},
        {"NMR PEAK ASSIGNMENTS", 10},
        {"MASS SPECTRUM", 11},
        {"CONTINUOUS MASS SPECTRUM", 12},
        {"ION MOBILITY SPECTRUM", 13},
        {"IMS PEAK TABLE", 14},
        {"IMS PEAK ASSIGNMENTS", 15},
        {"INFRARED  SPECTRUM", 0},
        {"INFRARED SPECTRUM ", 0},
        {"UV/VIS SPECTRUM", 0},
        {"", 0},
    };
    for (const auto& [text, code] : cases)
        CHECK_EQ(dataTypeCode(text), code);

    const std::vector<std::pair<std::string, int>> classes = {
        {"XYDATA", 1}, {"xypoints", 2}, {"PEAK TABLE", 3}, {"ASSIGNMENTS", 4},
        {"RADATA", 5}, {"NTUPLES", 6},  {"XY DATA", 0},    {"", 0},
    };
    for (const auto& [text, code] : classes)
        CHECK_EQ(readDataClass(text), code);
}

TEST_CASE(singleValueReaders)
{
    CHECK_EQ(JcampHeader::readUnsigned("1976"), 1976u);
    CHECK_EQ(JcampHeader::readUnsigned("  +42abc"), 42u);
    CHECK_EQ(JcampHeader::readUnsigned(""), 0u);
    CHECK_EQ(JcampHeader::readUnsigned("abc"), 0u);
    CHECK_EQ(JcampHeader::readUnsigned("-5"), 0u);
    CHECK_EQ(JcampHeader::readUnsigned("99999999999999999999999"), 4294967295u);
    CHECK_EQ(JcampHeader::readInt("-16"), -16);
    CHECK_EQ(JcampHeader::readInt("16"), 16);
    CHECK_EQ(JcampHeader::readInt("-"), 0);
    CHECK_EQ(JcampHeader::readInt("12.9"), 12);
    CHECK_EQ(JcampHeader::readInt("-99999999999"), -2147483647 - 1);
    CHECK_EQ(JcampHeader::readDouble("4400"), 4400.0);
    CHECK_EQ(JcampHeader::readDouble(" -1.5E-03 rest"), -1.5e-3);
    CHECK_EQ(JcampHeader::readDouble("+.25"), 0.25);
    CHECK_EQ(JcampHeader::readDouble("1e5"), 1e5);
    CHECK_EQ(JcampHeader::readDouble("7."), 7.0);
    CHECK_EQ(JcampHeader::readDouble("1e999"), HUGE_VAL);
    CHECK_EQ(JcampHeader::readDouble("-1e-999"), -0.0);
    CHECK_EQ(JcampHeader::readDouble(""), static_cast<double>(UNSET_VALUE));
    CHECK_EQ(JcampHeader::readDouble("inf"), static_cast<double>(UNSET_VALUE));
    CHECK_EQ(JcampHeader::readDouble("0x10"), 0.0);
    CHECK_EQ(JcampHeader::readDouble("."), static_cast<double>(UNSET_VALUE));
    CHECK_EQ(JcampHeader::readFloat("4.24"), 4.24f);
    CHECK_EQ(JcampHeader::readFloat("1e300"), HUGE_VALF);
    CHECK_EQ(JcampHeader::readFloat("x"), UNSET_VALUE);
}

TEST_CASE(chainedReadersStopAtTheFirstUnreadablePart)
{
    float a = 1, b = 2;
    JcampHeader::readFloatPair("3.5, 7", a, b);
    CHECK_EQ(a, 3.5f);
    CHECK_EQ(b, 7.0f);
    a = 1, b = 2;
    JcampHeader::readFloatPair("x, 7", a, b);
    CHECK_EQ(a, 1.0f);
    CHECK_EQ(b, 2.0f);
    JcampHeader::readFloatPair("", a, b);
    CHECK_EQ(a, UNSET_VALUE);
    CHECK_EQ(b, UNSET_VALUE);

    std::uint32_t y = 7, m = 7, d = 7;
    JcampHeader::readDate("99/05/31", y, m, d);
    CHECK_EQ(y, 99u);
    CHECK_EQ(m, 5u);
    CHECK_EQ(d, 31u);
    JcampHeader::readDate("2024.12", y, m, d);
    CHECK_EQ(y, 2024u);
    CHECK_EQ(m, 12u);
    CHECK_EQ(d, 31u); // not read: left as it was
    JcampHeader::readDate("", y, m, d);
    CHECK_EQ(y + m + d, 0u);

    std::uint32_t h = 0, min = 0;
    float s = 0;
    JcampHeader::readTime("13:45:12.5", h, min, s);
    CHECK_EQ(h, 13u);
    CHECK_EQ(min, 45u);
    CHECK_EQ(s, 12.5f);

    JcampHeader hd;
    hd.readLongDate("1998/08/12 23:18:02.25 -0100");
    CHECK_EQ(hd.year, 1998u);
    CHECK_EQ(hd.month, 8u);
    CHECK_EQ(hd.day, 12u);
    CHECK_EQ(hd.hour, 23u);
    CHECK_EQ(hd.minute, 18u);
    CHECK_EQ(hd.seconds, 2.25f);
    CHECK_EQ(hd.zone, -100);

    char text[5];
    float v[3];
    JcampHeader::readChamber("ONE,1.5,x,3", text, v);
    CHECK_EQ(std::string(text), std::string("ONE"));
    CHECK_EQ(v[0], 1.5f);
    CHECK_EQ(v[1], UNSET_VALUE);
    CHECK_EQ(v[2], UNSET_VALUE); // after "x" the next separator is that "x"'s comma: no third number
    JcampHeader::readChamber("LONGNAME,1,2,3", text, v);
    CHECK_EQ(std::string(text), std::string("LON"));
    CHECK_EQ(v[2], 3.0f);
}

TEST_CASE(recordsFillTheHeaderOfTheirDataBlock)
{
    JcampFile f;
    CHECK_EQ(decodeText(f, "##TITLE=Solvant CCl4\n##JCAMP-DX=4.24\n##DATA TYPE=infrared spectrum\n"
                           "##ORIGIN=Lab\n##OWNER=public\n##DATE=99/05/31\n##TIME=10:20:30\n"
                           "##XUNITS=1/CM\n##YUNITS=ABSORBANCE\n##FIRSTX=4400\n##FIRSTX=4000\n"
                           "##LASTX=450\n##XFACTOR=1.0\n##YFACTOR=0.001\n##FIRSTY=0.5\n##MAXY=2\n"
                           "##.AVERAGES=16\n##BLOCK_ID=3\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n4000 1 2 3\n"
                           "##END=\n"),
             JCAMP_OK);
    CHECK_EQ(f.dataBlockCount, 1u);
    const JcampHeader& h = f.headers[0];
    CHECK_EQ(h.version, 4.24f);
    CHECK_EQ(h.dataType, 2);
    CHECK_EQ(h.firstX, 4000.0); // the later record wins
    CHECK_EQ(h.lastX, 450.0);
    CHECK_EQ(h.xFactor, 1.0);
    CHECK_EQ(h.yFactor, 0.001);
    CHECK_EQ(h.firstY, 0.5f);
    CHECK_EQ(h.maxY, 2.0f);
    CHECK_EQ(h.averages, 16);
    CHECK_EQ(h.blockId, 3u);
    CHECK_EQ(h.nPoints, 3u);
    CHECK_EQ(h.year, 99u);
    CHECK_EQ(h.hour, 10u);
    CHECK_EQ(h.seconds, 30.0f);
    CHECK(h.title != nullptr && h.title->text(*f.lines) == "Solvant CCl4");
    CHECK(h.origin != nullptr && h.origin->text(*f.lines) == "Lab");
    CHECK(h.xUnits != nullptr && h.yUnits != nullptr && h.owner != nullptr);
    CHECK(h.comment == nullptr);
    CHECK_EQ(h.ordinates, (std::vector<double>{0.001, 0.002, 0.003}));
    CHECK_EQ(h.minY, UNSET_VALUE);
}

TEST_CASE(onlyRecognisedSpectrumTypesMakeDataBlocks)
{
    JcampFile f;
    // A link block and an unknown type around one infrared block: one header, for that block.
    CHECK_EQ(decodeText(f, "##TITLE=link\n##DATATYPE=LINK\n##BLOCKS=2\n"
                           "##TITLE=a\n##DATATYPE=UV SPECTRUM\n##NPOINTS=9\n##END=\n"
                           "##TITLE=b\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=4\n##END=\n##END=\n"),
             JCAMP_OK);
    CHECK_EQ(f.blockCount, 3u);
    CHECK_EQ(f.dataBlockCount, 1u);
    CHECK_EQ(f.headers[0].nPoints, 4u);

    // Without any data block there is nothing to convert.
    const std::vector<std::string> noData = {
        "##TITLE=link\n##DATATYPE=LINK\n##END=\n",
        "##TITLE=a\n##DATATYPE=INFRARED  SPECTRUM\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n1 2 3 4\n##END=\n",
        "##TITLE=a\n##NPOINTS=3\n##END=\n",
    };
    for (const std::string& text : noData) {
        JcampFile g;
        CHECK_EQ(decodeText(g, text), JCAMP_NOT_JCAMP);
        CHECK_EQ(g.dataBlockCount, 0u);
    }
}

TEST_CASE(missingFieldsKeepTheirInitialValues)
{
    JcampFile f;
    CHECK_EQ(decodeText(f, "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##.AVERAGES=\n##END=\n"), JCAMP_OK);
    const JcampHeader& h = f.headers[0];
    CHECK_EQ(h.nPoints, 0u);
    CHECK_EQ(h.averages, 0);
    CHECK_EQ(h.firstX, static_cast<double>(UNSET_VALUE));
    CHECK_EQ(h.yFactor, static_cast<double>(UNSET_VALUE));
    CHECK(h.ordinates.empty());
    CHECK_EQ(h.ionizationChamberText[0], '\0');
}
