// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The whole report of the bench's worked example: 0.1, 0.3 and 0.5 for the references, 0.18
// for the unknown.
inline QStringList exampleReport()
{
    // The title opens both halves of the report, at positions 0 and 17 of the 30 entries. The
    // percent half has slope (0.5 - 0.1) / 20 = 0.02 and intercept 0.1, so the unknown is (0.18 -
    // 0.1) / 0.02 = 4; the mol/L half has slope 0.4 / 2.5 = 0.16 and gives 0.08 / 0.16 = 0.5.
    // Order and empty entries count: the tests compare the whole list and also cut the leading
    // lines of aborted reports from it.
    const QString title = QStringLiteral("On récupère les valeurs en absorbance en 3018 cm-1");
    return {title,
            QStringLiteral("Abs de 0% ==> 0.1"),
            QStringLiteral("Abs de 10% ==> 0.3"),
            QStringLiteral("Abs de 20% ==> 0.5"),
            QStringLiteral("Abs de inconnue ==> 0.18"),
            QString(),
            QString(),
            QStringLiteral("Regression lineaire : y = a.x + b"),
            QStringLiteral("a = 0.02"),
            QStringLiteral("b = 0.1"),
            QString(),
            QString(),
            QStringLiteral("Calcul de la concentration de la solution inconnue en % de volume"),
            QStringLiteral("Concentration inconnue = 4"),
            QString(),
            QStringLiteral("-------------------------------------"),
            QString(),
            title,
            QStringLiteral("Abs de 0 mol/L ==> 0.1"),
            QStringLiteral("Abs de 1,25 mol/L ==> 0.3"),
            QStringLiteral("Abs de 2,5 mol/L ==> 0.5"),
            QStringLiteral("Abs de inconnue ==> 0.18"),
            QString(),
            QStringLiteral("Regression lineaire : y = a.x + b"),
            QStringLiteral("a = 0.16"),
            QStringLiteral("b = 0.1"),
            QString(),
            QString(),
            QStringLiteral("Calcul de la concentration de la solution inconnue en mol/L"),
            QStringLiteral("Concentration inconnue = 0.5")};
}
