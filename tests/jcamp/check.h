// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tiny assertion harness for the reader's tests: they build without Qt, so they also run in the
// sanitizer and fuzzing builds. TEST_CASE registers a function; CHECK and CHECK_EQ report the
// failing expression with its values and let the case go on; main runs every case (or those named
// on the command line, or all but those named after "-") and fails when any check failed.

#include <cmath>
#include <cstddef>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace check
{

// Holds the bare name pointer without copying the text, so it must outlive the run; TEST_CASE
// passes a string literal, which does.
struct Case {
    const char* name;
    void (*run)();
};

std::vector<Case>& cases();
void fail(const char* file, int line, const std::string& what);

// Exists for the side effect of its constructor: a static object of this type adds its case to
// cases() before main walks the list.
struct Registrar {
    Registrar(const char* name, void (*run)()) { cases().push_back({name, run}); }
};

// Declared ahead of all the bodies so that nested values work, such as a vector of pairs or a pair
// of vectors. Argument-dependent lookup searches namespace std for these types, not check, so an
// overload declared later would not be found.
template <typename T> std::string show(const std::vector<T>& v);
template <typename A, typename B> std::string show(const std::pair<A, B>& p);

template <typename T> std::string show(const T& v)
{
    std::ostringstream s;
    // Keeps a global locale from changing numbers in the messages, for instance with a decimal
    // comma or digit grouping.
    s.imbue(std::locale::classic());
    // 17 significant digits tell any two different doubles apart, so a failed comparison does not
    // print the same number twice.
    s.precision(17);
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        s << '"';
        // Control characters are made visible: a tab prints as \x9. The cast to unsigned char
        // matters where char is signed, since UTF-8 bytes above 127 would be negative there, count
        // as below 32 and be escaped instead of printed.
        for (char c : std::string_view(v)) {
            if (c == '\n')
                s << "\\n";
            else if (c == '\r')
                s << "\\r";
            else if (static_cast<unsigned char>(c) < 32)
                s << "\\x" << std::hex << static_cast<int>(static_cast<unsigned char>(c)) << std::dec;
            else
                s << c;
        }
        s << '"';
    } else if constexpr (std::is_enum_v<T>) {
        // Scoped enums have no stream output of their own, so the message gives their numeric
        // value.
        s << static_cast<long long>(v);
    } else {
        s << v;
    }
    return s.str();
}

template <typename T> std::string show(const std::vector<T>& v)
{
    std::string out = "{";
    // Elements go through show() again, so strings inside are quoted and nested containers work:
    // 1, 2, 3 gives {1, 2, 3}.
    for (std::size_t i = 0; i < v.size(); ++i)
        out += (i ? ", " : "") + show(v[i]);
    return out + "}";
}

template <typename A, typename B> std::string show(const std::pair<A, B>& p)
{
    return "(" + show(p.first) + ", " + show(p.second) + ")";
}

template <typename A, typename B> bool same(const A& a, const B& b)
{
    // Two NaNs count as equal here, though == says otherwise, so a test can expect a NaN. Other
    // floating-point values must match exactly; there is no tolerance.
    if constexpr (std::is_floating_point_v<A> && std::is_floating_point_v<B>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

} // namespace check

// Declares the function, registers it, then opens its definition, so the braces after the macro
// become the body. The name must be a valid identifier, and is also what the command line matches.
#define TEST_CASE(name)                                                                                      \
    static void name();                                                                                      \
    static const check::Registrar name##_registrar(#name, name);                                             \
    static void name()

// The do/while (0) makes the macro one statement, so it can stand in an if without braces and take
// its semicolon.
#define CHECK(cond)                                                                                          \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            check::fail(__FILE__, __LINE__, "CHECK(" #cond ")");                                             \
    } while (0)

// Each argument is evaluated once, into a local, so calls with side effects are fine. String
// literals decay to pointers in these locals and would compare by address; wrap them in
// std::string. An expected value with commas inside braces needs parentheses around it, or the
// preprocessor splits it.
#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto check_a_ = (actual);                                                                      \
        const auto check_e_ = (expected);                                                                    \
        if (!check::same(check_a_, check_e_))                                                                \
            check::fail(__FILE__, __LINE__,                                                                  \
                        "CHECK_EQ(" #actual ", " #expected "): " + check::show(check_a_) +                   \
                            " != " + check::show(check_e_));                                                 \
    } while (0)
