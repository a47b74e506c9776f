// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/asciiexport.h"
#include "jcamp/guarded.h"
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"
#include "jcamp/platform.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// The longest line of the text: every number at its longest.
std::size_t lineMax(std::size_t blocks, const std::string& separator)
{
    return (jcampnum::General6MaxLength + separator.size()) * (blocks + 1) + 1;
}

// Formats the text of the headers, one line per point of the first block (the abscissa from that
// block's header, then each block's ordinate, 0 where a block has none), and hands it to
// put(data, size) in pieces of about 64 KiB. Returns false as soon as put does.
template <typename Put>
bool formatText(const std::vector<JcampHeader>& headers, const std::string& separator, Put&& put)
{
    const JcampHeader& h0 = headers[0];
    const std::size_t n = h0.nPoints;
    const double firstX = h0.firstX;
    const double span = h0.lastX - h0.firstX;
    const double steps = n > 1 ? static_cast<double>(n - 1) : 1.0;

    // A one-character separator, the usual case, is written as a character.
    const bool oneCharacter = separator.size() == 1;
    const char separatorChar = oneCharacter ? separator[0] : '\0';
    const std::size_t longest = lineMax(headers.size(), separator);
    std::vector<char> piece(std::max<std::size_t>(std::size_t(1) << 16, 2 * longest));
    char* const begin = piece.data();
    char* p = begin;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(p - begin) + longest > piece.size()) {
            if (!put(begin, static_cast<std::size_t>(p - begin)))
                return false;
            p = begin;
        }
        const double x = n == 1 ? firstX : firstX + static_cast<double>(i) * span / steps;
        p = jcampnum::formatGeneral6(p, x);
        for (const JcampHeader& h : headers) {
            if (oneCharacter)
                *p++ = separatorChar;
            else
                p = std::copy(separator.begin(), separator.end(), p);
            const double y = i < h.ordinates.size() && i < h.nPoints ? h.ordinates[i] : 0.0;
            p = jcampnum::formatGeneral6(p, y);
        }
        *p++ = '\n';
    }
    return p == begin || put(begin, static_cast<std::size_t>(p - begin));
}

} // namespace

JcampStatus JcampFile::writeTextToStandardOutput(const std::string& separator) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    return guarded([&] {
        const bool ok = formatText(headers, separator, [](const char* data, std::size_t size) {
            return platform::writeStandardOutput(data, size);
        });
        return ok ? JCAMP_OK : JCAMP_CANNOT_OPEN_OUTPUT;
    });
}

JcampStatus JcampFile::text(const std::string& separator, std::string& out) const
{
    out.clear();
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    return guarded([&] {
        // Room for the longest lines, taken from the system as the text fills it.
        out.reserve(static_cast<std::size_t>(headers[0].nPoints) * lineMax(headers.size(), separator));
        formatText(headers, separator, [&out](const char* data, std::size_t size) {
            out.append(data, size);
            return true;
        });
        return JCAMP_OK;
    });
}

JcampStatus JcampFile::writeTextInPlace(const std::string& path, const std::string& separator,
                                        platform::Failure* why) const
{
    std::string content;
    JcampStatus st = text(separator, content);
    if (st == JCAMP_OK && !platform::writeInPlace(path, content.data(), content.size(), why))
        st = JCAMP_CANNOT_OPEN_OUTPUT;
    return st;
}

JcampStatus JcampFile::writeText(const std::string& path, const std::string& separator,
                                 platform::Failure* why) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    return guarded([&] {
        // A file that may hold the text already is compared with it, the text formatted into memory.
        // Any other (none, a link, a file of a size no such text has) is replaced with the text as
        // it is formatted, in pieces.
        const std::uint64_t lines = headers[0].nPoints;
        const std::uint64_t shortestLine = 2 + headers.size() * (separator.size() + 1);
        std::uint64_t held = 0;
        if (platform::isPlainRegularFile(path, &held) && held >= lines * shortestLine &&
            held <= lines * lineMax(headers.size(), separator)) {
            std::string content;
            const JcampStatus st = text(separator, content);
            if (st == JCAMP_OK && !platform::replaceFileIfChanged(path, content.data(), content.size(), why))
                return JCAMP_CANNOT_OPEN_OUTPUT;
            return st;
        }
        platform::FileWriter writer;
        if (writer.open(path) &&
            formatText(headers, separator,
                       [&writer](const char* data, std::size_t size) { return writer.write(data, size); }) &&
            writer.commit())
            return JCAMP_OK;
        if (why)
            *why = writer.failure();
        return JCAMP_CANNOT_OPEN_OUTPUT;
    });
}

JcampStatus convertJcamp(const std::string& jdxPath, const std::string& txtPath, const std::string& separator,
                         JcampConversionDetails* details)
{
    return guarded([&] {
        JcampFile file;
        JcampStatus st = file.decode(jdxPath);
        if (details) {
            details->problem = file.problem;
            if (st == JCAMP_OK) {
                details->yChecks = file.yCheckMismatches();
                details->damage = file.damage();
            }
        }
        if (st == JCAMP_OK)
            st = file.writeText(txtPath, separator, details ? &details->outputFailure : nullptr);
        return st;
    });
}

extern "C" int AsciiExport(const char* jdxPath, const char* txtPath, const char* separator)
{
    if (!jdxPath)
        return JCAMP_CANNOT_OPEN_INPUT;
    if (!txtPath)
        return JCAMP_CANNOT_OPEN_OUTPUT;
    try {
        const std::string output = txtPath;
        const std::string columns = separator ? separator : ";";
        // The programs' text files are real files. A caller that names a device or a pipe instead
        // (/dev/null) gets the text there, as a file opened for writing would take it.
        if (!platform::isSpecialFile(output))
            return convertJcamp(jdxPath, output, columns);
        return guarded([&] {
            JcampFile file;
            const JcampStatus st = file.decode(jdxPath);
            return st == JCAMP_OK ? file.writeTextInPlace(output, columns) : st;
        });
    } catch (...) {
        return JCAMP_NO_MEMORY; // only the strings above can still fail to allocate
    }
}
