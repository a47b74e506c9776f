// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's preconditions are programming errors that must stop the program in every build type,
// so the assertions stay on even where the build defines NDEBUG.
#undef NDEBUG
#include "calibration/page2.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace
{

using Matrix = std::vector<std::vector<double>>;

// The matrix without the given row and column.
Matrix minorOf(const Matrix& m, std::size_t row, std::size_t column)
{
    Matrix result;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (i == row)
            continue;
        std::vector<double> line;
        for (std::size_t j = 0; j < m.size(); ++j) {
            if (j != column)
                line.push_back(m[i][j]);
        }
        result.push_back(line);
    }
    return result;
}

// Cofactor expansion along the first column.
double determinant(const Matrix& m)
{
    if (m.size() == 1)
        return m[0][0];
    double sum = 0.0;
    double sign = 1.0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        sum += sign * m[i][0] * determinant(minorOf(m, i, 0));
        sign = -sign;
    }
    return sum;
}

Matrix cofactors(const Matrix& m)
{
    if (m.size() == 1)
        return Matrix{{1.0}};
    Matrix result(m.size(), std::vector<double>(m.size()));
    for (std::size_t i = 0; i < m.size(); ++i) {
        for (std::size_t j = 0; j < m.size(); ++j) {
            const double sign = (i + j) % 2 == 0 ? 1.0 : -1.0;
            result[i][j] = sign * determinant(minorOf(m, i, j));
        }
    }
    return result;
}

// The adjugate (transposed cofactors) divided by the determinant. The normal matrix of distinct
// abscissas is never singular, so there is no pivoting.
Matrix inverse(const Matrix& m)
{
    const double factor = 1.0 / determinant(m);
    const Matrix c = cofactors(m);
    Matrix result(m.size(), std::vector<double>(m.size()));
    for (std::size_t i = 0; i < m.size(); ++i) {
        for (std::size_t j = 0; j < m.size(); ++j)
            result[i][j] = c[j][i] * factor;
    }
    return result;
}

} // namespace

void regression(int degre, long double* coefficients, const long double* x, const long double* y, int debut,
                int fin)
{
    // The expressions are kept as written: the assertion report quotes them.
    // clang-format off
    assert(fin>debut);
    assert(degre>0);
    // clang-format on
    if (fin - debut <= degre)
        return;

    const std::size_t d = static_cast<std::size_t>(degre);
    // Power sums S_k = sum of x^k (k = 0 .. 2d) and moments T_k = sum of y.x^k (k = 0 .. d).
    std::vector<long double> s(2 * d + 1, 0.0L);
    std::vector<long double> t(d + 1, 0.0L);
    for (int i = debut; i <= fin; ++i) {
        long double power = 1.0L;
        for (std::size_t k = 0; k <= 2 * d; ++k) {
            s[k] += power;
            if (k <= d)
                t[k] += y[i] * power;
            power *= x[i];
        }
    }

    // Normal equations with the highest power in row and column 0.
    Matrix m(d + 1, std::vector<double>(d + 1));
    std::vector<double> v(d + 1);
    for (std::size_t i = 0; i <= d; ++i) {
        for (std::size_t j = 0; j <= d; ++j)
            m[i][j] = static_cast<double>(s[2 * d - i - j]);
        v[i] = static_cast<double>(t[d - i]);
    }

    const Matrix mInv = inverse(m);
    std::vector<double> w(d + 1, 0.0);
    for (std::size_t j = 0; j <= d; ++j) {
        for (std::size_t k = 0; k <= d; ++k)
            w[j] += mInv[k][j] * v[k];
    }
    for (std::size_t k = 0; k <= d; ++k)
        coefficients[k] = w[d - k];
}
