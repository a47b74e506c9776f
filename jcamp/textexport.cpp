#include "jcamp/asciiexport.h"
#include "jcamp/jcamp.h"
#include "jcamp/numbers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// "%g" in the classic locale: six significant digits, no trailing zeros, exponent form below
// 1e-4 and from 1e6 on, at least two exponent digits.
inline char* formatNumber(char* p, double v)
{
    return jcampnum::formatGeneral6(p, v);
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

namespace
{

// Formats the text of the headers in pieces of about 64 KiB and hands each to
// put(data, size), which returns false to stop. Returns JCAMP_CANNOT_OPEN_OUTPUT when put stopped.
template <class Put>
JcampStatus formatText(const std::vector<JcampHeader>& headers, const std::string& separator, Put&& put)
{
    const JcampHeader& h0 = headers[0];
    const std::size_t n = h0.nPoints;
    const double firstX = h0.firstX;
    const double span = h0.lastX - h0.firstX;
    const double steps = n > 1 ? static_cast<double>(n - 1) : 1.0;

    // Lines are formatted into one buffer that is handed on whenever it is nearly full. It is not
    // cleared first: a small spectrum touches only the little of it that it fills.
    const std::size_t lineMax = 34 * (headers.size() + 1) + separator.size() * headers.size();
    const std::size_t chunk = std::max<std::size_t>(1 << 16, 2 * lineMax);
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    char* const begin = buffer.get();
    char* p = begin;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(p - begin) + lineMax > chunk) {
            if (!put(begin, static_cast<std::size_t>(p - begin)))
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
    if (p != begin && !put(begin, static_cast<std::size_t>(p - begin)))
        return JCAMP_CANNOT_OPEN_OUTPUT;
    return JCAMP_OK;
}

// Reads up to size bytes, fewer only at the end of the file; -1 on a read error.
ssize_t readFully(int fd, char* data, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t r = ::read(fd, data + got, size - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// The existing text file, opened to be compared with the new text; -1 unless it is a regular file
// (a link, a folder or a device is replaced as before, never read).
int openForComparison(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes the new text of a file: as long as it repeats the old file byte for byte it is only
// compared; from the first difference on it goes to a temporary file in the same folder, which
// starts with the old file's equal beginning and replaces the old file once complete and on disk.
class TextReplacement
{
  public:
    explicit TextReplacement(const std::string& path) : path(path), old(openForComparison(path)) {}
    ~TextReplacement()
    {
        if (old >= 0)
            ::close(old);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
        }
    }
    TextReplacement(const TextReplacement&) = delete;
    TextReplacement& operator=(const TextReplacement&) = delete;

    bool put(const char* data, std::size_t size)
    {
        if (fd < 0 && old >= 0) {
            if (scratch.size() < size)
                scratch.resize(size);
            if (readFully(old, scratch.data(), size) == static_cast<ssize_t>(size) &&
                std::memcmp(scratch.data(), data, size) == 0) {
                matched += size;
                return true;
            }
        }
        if (fd < 0 && !start())
            return false;
        return writeAll(fd, data, size);
    }

    // After the whole text: JCAMP_OK with the old file left alone when it held exactly the text,
    // otherwise the replacement's status.
    JcampStatus finish()
    {
        if (fd < 0 && old >= 0) {
            char extra;
            if (readFully(old, &extra, 1) == 0)
                return JCAMP_OK;
        }
        if (fd < 0 && !start())
            return JCAMP_CANNOT_OPEN_OUTPUT;
        bool ok = ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        fd = -1;
        if (ok && ::rename(tmp.c_str(), path.c_str()) == 0)
            return JCAMP_OK;
        ::unlink(tmp.c_str());
        return JCAMP_CANNOT_OPEN_OUTPUT;
    }

  private:
    // Creates the temporary file and copies into it the beginning that matched the old file.
    bool start()
    {
        for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tmp = temporaryPathFor(path, attempt);
            fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return false;
        }
        if (fd < 0)
            return false;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            (void)::fchmod(fd, st.st_mode & 07777); // the replacement keeps the old file's permissions
        if (scratch.size() < 1 << 16)
            scratch.resize(1 << 16);
        for (std::size_t done = 0; done < matched;) {
            const std::size_t want = std::min(scratch.size(), matched - done);
            const ssize_t got = ::pread(old, scratch.data(), want, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || !writeAll(fd, scratch.data(), static_cast<std::size_t>(got)))
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    const std::string& path;
    int old;
    int fd = -1;
    std::string tmp;
    std::size_t matched = 0;
    std::vector<char> scratch;
};

} // namespace

JcampStatus JcampFile::writeTextTo(int fd, const std::string& separator) const
{
    if (!headersRead || headers.empty())
        return JCAMP_NOT_READY;
    try {
        return formatText(headers, separator,
                          [fd](const char* data, std::size_t size) { return writeAll(fd, data, size); });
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
        // A text file that already holds exactly the new text is left as it is: rewriting it would
        // change nothing but its date, and each replacement costs a flush to disk. Any other file is
        // replaced atomically, so that a failure or a crash leaves the old file whole.
        TextReplacement replacement(path);
        JcampStatus st = formatText(headers, separator, [&replacement](const char* data, std::size_t size) {
            return replacement.put(data, size);
        });
        return st == JCAMP_OK ? replacement.finish() : st;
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
