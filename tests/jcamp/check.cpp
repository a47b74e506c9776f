// SPDX-License-Identifier: GPL-3.0-or-later
#include "check.h"

#include <cstdio>
#include <cstring>

namespace check
{

namespace
{
// Raised by fail() and read once by main, after the last case, for the summary and the exit
// status.
int failureCount = 0;
const char* currentCase = "";
} // namespace

std::vector<Case>& cases()
{
    // Registrars of other source files call this while statics are still being initialised, in no
    // fixed order between files; a local static exists from its first use, whichever comes first.
    static std::vector<Case> all;
    return all;
}

void fail(const char* file, int line, const std::string& what)
{
    ++failureCount;
    std::fprintf(stderr, "FAIL %s (%s:%d): %s\n", currentCase, file, line, what.c_str());
}

} // namespace check

int main(int argc, char** argv)
{
    // Cases named run alone; a name after "-" leaves that case out of the others.
    bool named = false;
    // Any argument without a leading "-" turns the default from run to skip.
    for (int i = 1; i < argc; ++i)
        named = named || argv[i][0] != '-';
    int run = 0;
    for (const check::Case& c : check::cases()) {
        bool wanted = !named;
        // The last matching argument wins: "a -a" skips a, while "-a a" runs it.
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '-' && std::strcmp(argv[i] + 1, c.name) == 0)
                wanted = false;
            else if (std::strcmp(argv[i], c.name) == 0)
                wanted = true;
        }
        if (!wanted)
            continue;
        check::currentCase = c.name;
        c.run();
        ++run;
    }
    std::printf("%d cases, %d failed checks\n", run, check::failureCount);
    // A run that matched no case fails too, so a mistyped name cannot pass as success.
    return check::failureCount == 0 && run > 0 ? 0 : 1;
}
