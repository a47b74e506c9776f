// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the whole conversion: every input goes through AsciiExport from a file to a
// text file, and through the same stages in memory. Beyond the sanitizers' own findings it aborts
// when the two disagree, when a failure touched the old text file, or when a success wrote other
// than one line per point with one column per data block, or when a block that passes the checks
// of its data lines has other than NPOINTS ordinates.

#include "jcamp/asciiexport.h"
#include "jcamp/jcamp.h"
#include "util.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// The files of every input, in a folder of their own for the whole run.
std::unique_ptr<testutil::ScratchDir> scratch;

void writeAll(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!scratch) {
        scratch = std::make_unique<testutil::ScratchDir>();
        if (scratch->path().empty())
            std::abort();
    }
    static const std::string in = scratch->file("in.jdx"), out = scratch->file("out.txt");
    const char* bytes = reinterpret_cast<const char*>(data);
    writeAll(in, bytes, size);
    static const std::string old = "old text\n";
    writeAll(out, old.data(), old.size());

    const int st = AsciiExport(in.c_str(), out.c_str(), ";");

    JcampFile f;
    const JcampStatus mem = testutil::decodeText(f, std::string(bytes, size));
    if (mem != JCAMP_OK ? st != mem : st != JCAMP_OK)
        std::abort();

    if (mem == JCAMP_OK && f.damage().kind == JcampDamage::Kind::None)
        for (const JcampHeader& h : f.headers)
            if (h.hasXyData && h.ordinates.size() != h.nPoints)
                std::abort();

    const std::string text = testutil::readFile(out);
    if (st != JCAMP_OK) {
        if (text != old)
            std::abort();
        return 0;
    }
    std::size_t lines = 0, separators = 0;
    for (char c : text) {
        lines += c == '\n';
        separators += c == ';';
    }
    if (lines != f.headers[0].nPoints || separators != lines * f.dataBlockCount ||
        (!text.empty() && text.back() != '\n'))
        std::abort();
    return 0;
}
