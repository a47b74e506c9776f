// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Polynomial least-squares fit of degree degre through the points (x[i], y[i]) for i from debut to
// fin, both included. coefficients receives degre + 1 values in ascending powers (x^0 first).
// Requires fin > debut and degre > 0 (checked by assertions); when the range holds no more than
// degre + 1 points nothing is computed and coefficients is left as it is.
void regression(int degre, long double* coefficients, const long double* x, const long double* y, int debut,
                int fin);
