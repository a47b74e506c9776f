#include "jcamp/asciiexport.h"
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"
#include "jcamp/platform.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{

// The text of the headers: one line per point of the first block, the abscissa from that block's
// header, then each block's ordinate (0 where a block has none).
std::string formatText(const std::vector<JcampHeader>& headers, const std::string& separator)
{
    const JcampHeader& h0 = headers[0];
    const std::size_t n = h0.nPoints;
    const double firstX = h0.firstX;
    const double span = h0.lastX - h0.firstX;
    const double steps = n > 1 ? static_cast<double>(n - 1) : 1.0;

    // Each line is formatted into a buffer that holds the longest one, then appended.
    std::vector<char> line((jcampnum::General6MaxLength + separator.size()) * (headers.size() + 1) + 1);
    std::string text;
    text.reserve(n * 16 * (headers.size() + 1));
    for (std::size_t i = 0; i < n; ++i) {
        char* p = line.data();
        const double x = n == 1 ? firstX : firstX + static_cast<double>(i) * span / steps;
        p = jcampnum::formatGeneral6(p, x);
        for (const JcampHeader& h : headers) {
            p = std::copy(separator.begin(), separator.end(), p);
            const double y = i < h.ordinates.size() && i < h.nPoints ? h.ordinates[i] : 0.0;
            p = jcampnum::formatGeneral6(p, y);
        }
        *p++ = '\n';
        text.append(line.data(), static_cast<std::size_t>(p - line.data()));
    }
    return text;
}

template <typename F> JcampStatus guardedMemory(F&& stage)
{
    try {
        return stage();
    } catch (const std::bad_alloc&) {
        return JCAMP_NO_MEMORY;
    } catch (const std::length_error&) {
        return JCAMP_NO_MEMORY;
    }
}

} // namespace

JcampStatus JcampFile::writeTextToStandardOutput(const std::string& separator) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    return guardedMemory([&] {
        const std::string text = formatText(headers, separator);
        return platform::writeStandardOutput(text.data(), text.size()) ? JCAMP_OK : JCAMP_CANNOT_OPEN_OUTPUT;
    });
}

JcampStatus JcampFile::writeText(const std::string& path, const std::string& separator,
                                 platform::Failure* why, platform::FileWriter::Devices devices) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    return guardedMemory([&] {
        const std::string text = formatText(headers, separator);
        // A text file that already holds exactly the new text is left as it is: rewriting it would
        // change nothing but its date, and each replacement costs a flush to disk.
        std::string old;
        if (platform::isPlainRegularFile(path) && platform::readWholeFile(path, old) && old == text)
            return JCAMP_OK;
        old = std::string();
        platform::Failure failure = platform::Failure::None;
        if (platform::replaceFile(path, text.data(), text.size(), &failure, devices))
            return JCAMP_OK;
        if (why)
            *why = failure;
        return JCAMP_CANNOT_OPEN_OUTPUT;
    });
}

JcampStatus convertJcamp(const std::string& jdxPath, const std::string& txtPath, const std::string& separator,
                         JcampConversionDetails* details, platform::FileWriter::Devices devices)
{
    return guardedMemory([&] {
        JcampFile file;
        JcampStatus st = file.decode(jdxPath);
        if (st == JCAMP_OK && details)
            details->yChecks = file.yCheckMismatches();
        if (st == JCAMP_OK)
            st = file.writeText(txtPath, separator, details ? &details->outputFailure : nullptr, devices);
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
        return convertJcamp(jdxPath, txtPath, separator ? separator : ";", nullptr,
                            platform::FileWriter::Devices::WriteInPlace);
    } catch (...) {
        return JCAMP_NO_MEMORY; // only the strings above can still fail to allocate
    }
}
