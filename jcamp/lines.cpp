// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/jcamp.h"
#include "jcamp/platform.h"

#include <cstring>

JcampStatus JcampLines::read(const std::string& path)
{
    spans.clear();
    if (!platform::readWholeFile(path, buffer))
        return JCAMP_CANNOT_OPEN_INPUT;
    split();
    return JCAMP_OK;
}

void JcampLines::assign(std::string text)
{
    buffer = std::move(text);
    split();
}

void JcampLines::split()
{
    spans.clear();
    carriageReturnsOnly = false;
    // Enough for the usual line lengths; what is never filled costs nothing.
    spans.reserve(buffer.size() / 16 + 1);
    // Every line feed ends a line; what follows the last one is a line too (empty when the file
    // ends with a line feed). A carriage return before a line feed is not part of the line.
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = buffer.find('\n', begin);
        if (end == std::string::npos) {
            spans.push_back({begin, buffer.size() - begin});
            carriageReturnsOnly = spans.size() == 1 && buffer.find('\r') != std::string::npos;
            break;
        }
        std::size_t length = end - begin;
        if (length > 0 && buffer[end - 1] == '\r')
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

bool droppedFromLabel(char c)
{
    return c == ' ' || c == '-' || c == '/' || c == '_';
}

// Labels are compared in one spelling: upper case, without blanks, "-", "/" or "_", and the value
// begins right after the "=". Returns the new length of the line at p.
std::size_t normaliseLabel(char* p, std::size_t length)
{
    std::size_t from = 2, to = 2;
    while (from < length && p[from] != '=') {
        const char c = upper(p[from++]);
        if (!droppedFromLabel(c))
            p[to++] = c;
    }
    if (from < length) {
        p[to++] = p[from++];
        while (from < length && p[from] == ' ')
            ++from;
    }
    std::memmove(p + to, p + from, length - from);
    return to + (length - from);
}

} // namespace

void JcampLines::normalise()
{
    // What most files have none of is looked for in each line only when the file has it.
    const bool nul = buffer.find('\0') != std::string::npos;
    const bool tab = buffer.find('\t') != std::string::npos;
    const bool comment = buffer.find("$$") != std::string::npos;
    for (Span& span : spans) {
        std::string_view line(buffer.data() + span.begin, span.length);
        if (nul)
            line = line.substr(0, line.find('\0'));
        char* const p = buffer.data() + span.begin;
        for (std::size_t t = tab ? line.find('\t') : std::string_view::npos; t != std::string_view::npos;
             t = line.find('\t', t))
            p[t] = ' ';
        const std::size_t first = line.find_first_not_of(' ');
        line.remove_prefix(first == std::string_view::npos ? line.size() : first);
        if (comment)
            line = line.substr(0, line.find("$$"));
        const std::size_t last = line.find_last_not_of(' ');
        line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
        span.begin = static_cast<std::size_t>(line.data() - buffer.data());
        span.length = line.size();
        if (line.size() >= 2 && line[0] == '#' && line[1] == '#')
            span.length = normaliseLabel(buffer.data() + span.begin, span.length);
    }
}
