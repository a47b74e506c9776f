#include "jcamp/jcamp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

JcampStatus JcampLines::read(const std::string& path)
{
    buffer.reset();
    bufferSize = 0;
    spans.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return JCAMP_CANNOT_OPEN_INPUT;
    // Read straight into the buffer, sized from the file and grown if the file is not regular or
    // grows meanwhile. A directory opens but cannot be read: an input that cannot be opened too.
    bool failed = false;
    try {
        struct stat st;
        std::size_t capacity = 1 << 16;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            capacity = static_cast<std::size_t>(st.st_size) + 1;
        jcampmem::Bytes data = jcampmem::allocateBytes(capacity);
        std::size_t size = 0;
        for (;;) {
            if (size == capacity) {
                jcampmem::Bytes bigger = jcampmem::allocateBytes(2 * capacity);
                std::memcpy(bigger.get(), data.get(), size);
                data = std::move(bigger);
                capacity *= 2;
            }
            const ssize_t got = ::read(fd, data.get() + size, capacity - size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                failed = true;
            if (got <= 0)
                break;
            size += static_cast<std::size_t>(got);
        }
        buffer = std::move(data);
        bufferSize = size;
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (failed) {
        buffer.reset();
        bufferSize = 0;
        return JCAMP_CANNOT_OPEN_INPUT;
    }
    split();
    return JCAMP_OK;
}

void JcampLines::assign(std::string text)
{
    buffer = jcampmem::allocateBytes(text.size() + 1);
    std::memcpy(buffer.get(), text.data(), text.size());
    bufferSize = text.size();
    split();
}

void JcampLines::split()
{
    spans.clear();
    const char* data = buffer.get();
    const std::size_t size = bufferSize;
    // Generous for the usual line lengths; the part of the reservation never filled costs nothing.
    spans.reserve(size / 16 + 1);
    // Every line feed ends a line; what follows the last one is a line too (empty when the file
    // ends with a line feed). A carriage return before a line feed is not part of the line.
    std::size_t begin = 0;
    for (;;) {
        const void* nl = std::memchr(data + begin, '\n', size - begin);
        if (!nl) {
            spans.push_back({begin, size - begin});
            break;
        }
        const std::size_t end = static_cast<const char*>(nl) - data;
        std::size_t length = end - begin;
        if (length > 0 && data[end - 1] == '\r')
            --length;
        spans.push_back({begin, length});
        begin = end + 1;
    }
}

namespace
{

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Which characters that need work occur anywhere in the text: most files have no NUL, TAB or "$"
// at all, and their lines then skip those searches.
struct Present {
    bool nul, tab, dollar;
};

// Normalises one line in place; returns its new span.
void normaliseLine(char* base, std::size_t& begin, std::size_t& length, Present present)
{
    char* p = base + begin;
    std::size_t len = length;
    if (present.nul)
        if (const void* nul = std::memchr(p, '\0', len))
            len = static_cast<const char*>(nul) - p;
    if (present.tab)
        for (char* t = p; (t = static_cast<char*>(std::memchr(t, '\t', len - (t - p))));)
            *t++ = ' ';
    while (len > 0 && *p == ' ') {
        ++p;
        --len;
    }
    for (char* d = p; present.dollar && (d = static_cast<char*>(std::memchr(d, '$', len - (d - p))));) {
        if (static_cast<std::size_t>(d - p) + 1 < len && d[1] == '$') {
            len = d - p;
            break;
        }
        ++d;
    }
    while (len > 0 && p[len - 1] == ' ')
        --len;
    if (len >= 2 && p[0] == '#' && p[1] == '#') {
        // Labels are compared in one spelling: upper case, without blanks, "-", "/" or "_".
        std::size_t r = 2, w = 2;
        while (r < len && p[r] != '=') {
            const char c = upper(p[r++]);
            if (c != ' ' && c != '-' && c != '/' && c != '_')
                p[w++] = c;
        }
        if (r < len) {
            p[w++] = p[r++];
            while (r < len && p[r] == ' ')
                ++r;
        }
        if (r != w)
            std::memmove(p + w, p + r, len - r);
        len = w + (len - r);
    }
    begin = p - base;
    length = len;
}

} // namespace

void JcampLines::normalise()
{
    char* base = buffer.get();
    const Present present = {std::memchr(base, '\0', bufferSize) != nullptr,
                             std::memchr(base, '\t', bufferSize) != nullptr,
                             std::memchr(base, '$', bufferSize) != nullptr};
    for (Span& s : spans)
        normaliseLine(base, s.begin, s.length, present);
}
