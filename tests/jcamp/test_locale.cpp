// SPDX-License-Identifier: GPL-3.0-or-later
// The reader reads and writes numbers the same way whatever the process's locale: the acquisition
// program runs under QApplication, which takes the C locale from the environment.

#include "check.h"
#include "jcamp/asciiexport.h"
#include "util.h"

#include <clocale>
#include <cstdio>
#include <locale>

using namespace testutil;

TEST_CASE(aFrenchNumericLocaleChangesNothing)
{
    ScratchDir dir;
    const std::string jdx = "##TITLE=solvant\n##DATATYPE=INFRARED SPECTRUM\n##FIRSTX=4400.5\n##LASTX=4398.5\n"
                            "##XFACTOR=1.0\n##YFACTOR=0.001\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n"
                            "4400.5 0.25 1.5E+03 -0.0125\n##END=\n";
    writeFile(dir.file("fr.jdx"), jdx);
    const std::string expected = "4400.5;0.00025\n4399.5;1.5\n4398.5;-1.25e-05\n";

    // The same conversion in the classic locale first, as the reference.
    CHECK_EQ(AsciiExport(dir.file("fr.jdx").c_str(), dir.file("c.txt").c_str(), ";"), 0);
    CHECK_EQ(readFile(dir.file("c.txt")), expected);

    // Its name on POSIX systems (locales-all provides it) and on Windows.
    bool french = false;
    for (const char* name : {"fr_FR.UTF-8", "French_France.1252"})
        french = french || std::setlocale(LC_ALL, name) != nullptr;
    CHECK(french); // without it this test proves nothing
    if (!french)
        return;
#ifndef _WIN32
    // The C++ library of mingw-w64 knows no locale but the classic one.
    std::locale::global(std::locale("fr_FR.UTF-8"));
#endif
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", 0.5);
    CHECK_EQ(std::string(buf), std::string("0,5")); // the locale really writes decimal commas

    CHECK_EQ(AsciiExport(dir.file("fr.jdx").c_str(), dir.file("fr.txt").c_str(), ";"), 0);
    CHECK_EQ(readFile(dir.file("fr.txt")), expected);
    CHECK_EQ(JcampHeader::readDouble("1.5"), 1.5);
    CHECK_EQ(JcampHeader::readFloat("4.24"), 4.24f);

    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
}
