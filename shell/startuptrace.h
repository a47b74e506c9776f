// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Marks the stages of the main window's start-up for the start-up benchmark. Nothing is recorded
// unless the benchmark installs a recorder; the program itself never does.
using StartupMarkFn = void (*)(const char* stage);
extern StartupMarkFn startupMark;

inline void markStartup(const char* stage)
{
    if (startupMark)
        startupMark(stage);
}
