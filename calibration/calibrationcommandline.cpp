// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibrationcommandline.h"

#include "shell/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

// Turns the argument list into an action, a message to print and the --documents flag, without
// printing or quitting itself. The checks run in a fixed order, so an error wins over a request
// for help: "--help extra" gives Error, hence status 64, not the help text.
CalibrationCommandLine parseCalibrationCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(
        "calibration : lit l'absorbance à 3018 cm-1 du solvant (0.TXT), des solutions à 10 % et 20 % "
        "(10.TXT, 20.TXT) et de la solution inconnue (inconnu.TXT) dans le dossier où il est lancé, "
        "trace la droite d'étalonnage et donne la concentration inconnue, en % de volume et en mol/L.\n"
        "Les fichiers sont ceux que KORVAL_IR écrit dans son dossier data/, quelle que soit la casse "
        "de leur nom."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QString::fromUtf8("Affiche cette aide, puis quitte."));
    parser.addOption(help);
    const QCommandLineOption documents(QStringLiteral("documents"), documentsOptionHelp());
    parser.addOption(documents);

    CalibrationCommandLine line;
    // parse() only reports a bad option, where process() would print the error and end the
    // program; the caller keeps control of both.
    if (!parser.parse(arguments)) {
        line.action = CalibrationCommandLine::Action::Error;
        line.message = parser.errorText() + QStringLiteral("\n");
    } else if (!parser.positionalArguments().isEmpty()) {
        line.action = CalibrationCommandLine::Action::Error;
        line.message =
            QString::fromUtf8("Argument inattendu : %1\n").arg(parser.positionalArguments().first());
    } else if (parser.isSet(help)) {
        line.action = CalibrationCommandLine::Action::Help;
        if (QCoreApplication::instance())
            line.message = parser.helpText();
    } else {
        // The action keeps its initial value, Start, as no message is needed here.
        line.documents = parser.isSet(documents);
    }
    return line;
}
