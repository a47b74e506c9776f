// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes spectra as JCAMP-DX text: used by the reader's tests, the benchmark and the demo spectra.

// The four ways of writing the ordinates of an (X++(Y..Y)) table: plain blank-separated
// numbers, squeezed values, differences (with the Y-check value closing every line), and
// differences with runs of equal differences folded into a repeat count.
enum class JdxForm { Affn, Sqz, Dif, DifDup };

// A complete single-block JCAMP-DX text (TITLE, JCAMPDX=4.24, DATATYPE=INFRARED SPECTRUM, XUNITS=1/CM,
// YUNITS=ABSORBANCE, FIRSTX, LASTX, XFACTOR=1, YFACTOR, NPOINTS, FIRSTY, XYDATA=(X++(Y..Y)), data lines,
// END=) for the integer ordinates y (value i = y[i] * yFactor), abscissae evenly spaced from firstX to lastX.
// The ordinates and their successive differences must fit in 64 bits; valuesPerLine below 1 counts as 1.
std::string encodeJcamp(const std::vector<std::int64_t>& y, double firstX, double lastX, double yFactor,
                        JdxForm form, const std::string& title, int valuesPerLine = 10);
