#include "jcamp/asciiexport.h"
#include "jcamp/guarded.h"
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"
#include "jcamp/platform.h"

#include <algorithm>
#include <vector>

namespace
{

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
    const std::size_t lineMax = (jcampnum::General6MaxLength + separator.size()) * (headers.size() + 1) + 1;
    std::vector<char> piece(std::max<std::size_t>(std::size_t(1) << 16, 2 * lineMax));
    char* const begin = piece.data();
    char* p = begin;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(p - begin) + lineMax > piece.size()) {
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

// Where the text of writeText goes. An existing text file is read whole and the new text compared
// with it as it comes; only from the first difference on is a replacement written (the equal
// beginning first), so that a file that already holds the text is left untouched.
class TextFile
{
  public:
    TextFile(const std::string& path, platform::FileWriter::Devices devices) : path(path), writer(devices)
    {
        comparing = platform::isPlainRegularFile(path) && platform::readWholeFile(path, old);
    }

    bool put(const char* data, std::size_t size)
    {
        if (comparing && old.compare(matched, size, data, size) == 0) {
            matched += size;
            return true;
        }
        return startWriting() && writer.write(data, size);
    }

    // JCAMP_OK once the text is in place (or was already); otherwise why says why.
    JcampStatus finish(platform::Failure* why)
    {
        if (comparing && matched == old.size())
            return JCAMP_OK;
        if (startWriting() && writer.commit())
            return JCAMP_OK;
        if (why)
            *why = writer.failure();
        return JCAMP_CANNOT_OPEN_OUTPUT;
    }

  private:
    bool startWriting()
    {
        if (writing)
            return true;
        writing = true;
        const bool ok = writer.open(path) && writer.write(old.data(), comparing ? matched : 0);
        comparing = false;
        old = std::string();
        return ok;
    }

    const std::string& path;
    platform::FileWriter writer;
    std::string old;
    bool comparing = false;
    bool writing = false;
    std::size_t matched = 0;
};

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

JcampStatus JcampFile::writeText(const std::string& path, const std::string& separator,
                                 platform::Failure* why, platform::FileWriter::Devices devices) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    return guarded([&] {
        TextFile file(path, devices);
        formatText(headers, separator,
                   [&file](const char* data, std::size_t size) { return file.put(data, size); });
        return file.finish(why);
    });
}

JcampStatus convertJcamp(const std::string& jdxPath, const std::string& txtPath, const std::string& separator,
                         JcampConversionDetails* details, platform::FileWriter::Devices devices)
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
