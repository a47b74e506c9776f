// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the reader's tests: whole-text decoding, files in a scratch folder, and the
// C library's "%g" as the reference for the text format. Paths are UTF-8, as the reader takes them.

#include "jcamp/jcamp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testutil
{

// load, buildRecords, buildBlocks and readHeaders of a text held in memory.
inline JcampStatus decodeText(JcampFile& f, const std::string& text)
{
    return f.decodeText(text);
}

// A single infrared block with the given NPOINTS (none when empty) and XYDATA lines.
inline std::string spectrum(const std::string& dataLines, const std::string& nPoints = "5",
                            const std::string& moreHeader = "")
{
    std::string s = "##TITLE=test\n##JCAMPDX=4.24\n##DATATYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n"
                    "##YUNITS=ABSORBANCE\n##FIRSTX=4000\n##LASTX=3992\n##XFACTOR=1\n##YFACTOR=1\n";
    if (!nPoints.empty())
        s += "##NPOINTS=" + nPoints + "\n";
    return s + moreHeader + "##XYDATA=(X++(Y..Y))\n" + dataLines + "##END=\n";
}

// The ordinates of the first data block of a text (empty when the text does not decode).
inline std::vector<double> ordinatesOf(const std::string& text)
{
    JcampFile f;
    if (decodeText(f, text) != JCAMP_OK || f.headers.empty())
        return {};
    return f.headers[0].ordinates;
}

// A UTF-8 path as the file system library takes it (Windows would read a plain string in its ANSI
// code page).
inline std::filesystem::path fsPath(const std::string& utf8)
{
    return std::filesystem::u8path(utf8);
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(fsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out << content;
}

inline bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(fsPath(path), ec);
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> listFolder(const std::string& dir);

// A fresh folder under the system's temporary folder, removed with its content at the end.
class ScratchDir
{
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const;

  private:
    std::string dir;
};

// printf("%g") in the process's locale, which the tests keep at "C" unless they say otherwise.
inline std::string g(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace testutil
