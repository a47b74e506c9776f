// SPDX-License-Identifier: GPL-3.0-or-later
// mkbench DIR: writes the demo bench's ten spectra (BACKGROUND.JDX ... D.JDX) into DIR as
// DIFDUP-compressed JCAMP-DX files, as the instrument sends them.
#include "tools/jdxencode/jdxencode.h"
#include "tools/mkbench/benchspectra.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

// Each spectrum is rounded to integers, encoded as text and written to its own file; the first
// failure ends the run and leaves earlier files in place. Returns 2 for wrong usage, 1 for a
// failed folder or file.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkbench DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // A folder that already exists sets no error, so a rerun overwrites its files.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "mkbench: cannot create %s: %s\n", dir.u8string().c_str(), ec.message().c_str());
        return 1;
    }
    for (const bench::BenchSpectrum& s : bench::benchSpectra()) {
        const std::string text =
            encodeJcamp(bench::ordinateIntegers(s.absorbance), bench::GridFirstX, bench::GridLastX,
                        bench::OrdinateFactor, JdxForm::DifDup, s.title);
        const std::filesystem::path path = dir / s.fileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes buffered text, so the check below also catches late write errors,
        // besides a failed open.
        out.close();
        if (!out) {
            std::fprintf(stderr, "mkbench: cannot write %s\n", path.u8string().c_str());
            return 1;
        }
    }
    return 0;
}
