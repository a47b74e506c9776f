// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Converts one JCAMP-DX file into a two-column text file (abscissa, separator, ordinate per
// line). Returns a JcampStatus code: 0 success, 1 memory, 2 input, 3 output, 4 not JCAMP-DX,
// 6 stage order. Safe to call from any thread.
#ifdef __cplusplus
extern "C" {
#endif

// Exported by the program under its plain name: a DLL export on Windows, default visibility elsewhere.
#ifdef _WIN32
#define KORVAL_EXPORT __declspec(dllexport)
#else
#define KORVAL_EXPORT __attribute__((visibility("default")))
#endif

KORVAL_EXPORT int AsciiExport(const char* jdxPath, const char* txtPath, const char* separator);

#ifdef __cplusplus
}
#endif
