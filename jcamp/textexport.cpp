#include "jcamp/asciiexport.h"
#include "jcamp/jcamp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// "%g" in the classic locale: six significant digits, no trailing zeros, exponent form below
// 1e-4 and from 1e6 on, at least two exponent digits.
inline char* formatNumber(char* p, double v)
{
    return std::to_chars(p, p + 32, v, std::chars_format::general, 6).ptr;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        size -= static_cast<std::size_t>(w);
    }
    return true;
}

std::string temporaryPathFor(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(attempt);
}

} // namespace

JcampStatus JcampFile::writeTextTo(int fd, const std::string& separator) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    try {
        const JcampHeader& h0 = headers[0];
        const std::size_t n = h0.nPoints;
        const double firstX = h0.firstX;
        const double span = h0.lastX - h0.firstX;
        const double steps = n > 1 ? static_cast<double>(n - 1) : 1.0;

        // Lines are formatted into one buffer that is written out whenever it is nearly full.
        const std::size_t lineMax = 34 * (headers.size() + 1) + separator.size() * headers.size();
        const std::size_t chunk = std::max<std::size_t>(1 << 18, 2 * lineMax);
        std::string buffer(chunk, '\0');
        char* const begin = buffer.data();
        char* p = begin;
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<std::size_t>(p - begin) + lineMax > chunk) {
                if (!writeAll(fd, begin, static_cast<std::size_t>(p - begin)))
                    return JCAMP_CANNOT_OPEN_OUTPUT;
                p = begin;
            }
            // One point: the abscissa from the first block's header, then each block's ordinate
            // (0 where a block has none).
            const double x = n == 1 ? firstX : firstX + static_cast<double>(i) * span / steps;
            p = formatNumber(p, x);
            for (const JcampHeader& h : headers) {
                p = std::copy(separator.begin(), separator.end(), p);
                const double y = i < h.ordinates.size() && i < h.nPoints ? h.ordinates[i] : 0.0;
                p = formatNumber(p, y);
            }
            *p++ = '\n';
        }
        if (!writeAll(fd, begin, static_cast<std::size_t>(p - begin)))
            return JCAMP_CANNOT_OPEN_OUTPUT;
        return JCAMP_OK;
    } catch (const std::bad_alloc&) {
        return JCAMP_NO_MEMORY;
    } catch (const std::length_error&) {
        return JCAMP_NO_MEMORY;
    }
}

JcampStatus JcampFile::writeText(const std::string& path, const std::string& separator) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    try {
        // The new text goes into a file of its own in the same folder, renamed over the old one
        // only once it is complete and on disk: a failure or a crash leaves the old file whole.
        std::string tmp;
        int fd = -1;
        for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tmp = temporaryPathFor(path, attempt);
            fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return JCAMP_CANNOT_OPEN_OUTPUT;
        }
        if (fd < 0)
            return JCAMP_CANNOT_OPEN_OUTPUT;
        struct stat old;
        if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            (void)::fchmod(fd, old.st_mode & 07777); // the replacement keeps the old file's permissions

        JcampStatus st = writeTextTo(fd, separator);
        if (st == JCAMP_OK && ::fsync(fd) != 0)
            st = JCAMP_CANNOT_OPEN_OUTPUT;
        if (::close(fd) != 0 && st == JCAMP_OK)
            st = JCAMP_CANNOT_OPEN_OUTPUT;
        if (st == JCAMP_OK && ::rename(tmp.c_str(), path.c_str()) != 0)
            st = JCAMP_CANNOT_OPEN_OUTPUT;
        if (st != JCAMP_OK)
            ::unlink(tmp.c_str());
        return st;
    } catch (const std::bad_alloc&) {
        return JCAMP_NO_MEMORY;
    } catch (const std::length_error&) {
        return JCAMP_NO_MEMORY;
    }
}

JcampStatus convertJcamp(const std::string& jdxPath, const std::string& txtPath, const std::string& separator,
                         std::vector<JcampYCheck>* yChecks)
{
    try {
        JcampFile file;
        JcampStatus st = file.decode(jdxPath);
        if (st == JCAMP_OK && yChecks)
            *yChecks = file.yCheckMismatches();
        if (st == JCAMP_OK)
            st = file.writeText(txtPath, separator);
        return st;
    } catch (const std::bad_alloc&) {
        return JCAMP_NO_MEMORY;
    } catch (const std::length_error&) {
        return JCAMP_NO_MEMORY;
    }
}

extern "C" int AsciiExport(const char* jdxPath, const char* txtPath, const char* separator)
{
    if (!jdxPath)
        return JCAMP_CANNOT_OPEN_INPUT;
    if (!txtPath)
        return JCAMP_CANNOT_OPEN_OUTPUT;
    try {
        return convertJcamp(jdxPath, txtPath, separator ? separator : ";");
    } catch (...) {
        return JCAMP_NO_MEMORY; // only the strings above can still fail to allocate
    }
}
