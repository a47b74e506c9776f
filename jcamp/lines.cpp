#include "jcamp/jcamp.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

JcampStatus JcampLines::read(const std::string& path)
{
    buffer.clear();
    spans.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return JCAMP_CANNOT_OPEN_INPUT;
    std::string text;
    struct stat st;
    try {
        if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            text.reserve(static_cast<std::size_t>(st.st_size) + 1);
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, got);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    // A directory opens but cannot be read: that is an input that cannot be opened too.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return JCAMP_CANNOT_OPEN_INPUT;
    assign(std::move(text));
    return JCAMP_OK;
}

void JcampLines::assign(std::string text)
{
    buffer = std::move(text);
    spans.clear();
    const char* data = buffer.data();
    const std::size_t size = buffer.size();
    std::size_t lineCount = 1;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', size - (p - data)))); ++p)
        ++lineCount;
    spans.reserve(lineCount);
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

// Normalises one line in place; returns its new span.
void normaliseLine(char* base, std::size_t& begin, std::size_t& length)
{
    char* p = base + begin;
    std::size_t len = length;
    if (const void* nul = std::memchr(p, '\0', len))
        len = static_cast<const char*>(nul) - p;
    for (char* t = p; (t = static_cast<char*>(std::memchr(t, '\t', len - (t - p))));)
        *t++ = ' ';
    while (len > 0 && *p == ' ') {
        ++p;
        --len;
    }
    for (char* d = p; (d = static_cast<char*>(std::memchr(d, '$', len - (d - p))));) {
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
    char* base = buffer.data();
    for (Span& s : spans)
        normaliseLine(base, s.begin, s.length);
}
