// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace
{

// Turns the argument list into a CommandLine value: what to do, with which port, and the text to
// print if there is any. Nothing is printed here and the program is not ended; that is left to the
// caller. Errors are looked for first, then help, then the remaining options, and the first match
// decides. The same parse serves wantsConsoleOnly(), so the choice of a console or window start
// cannot disagree with the parsed action.
const QString ListPortsOption = QStringLiteral("list-ports");
const QString PortOption = QStringLiteral("port");
const QString DocumentsOption = QStringLiteral("documents");

} // namespace

QString documentsOptionHelp()
{
    return QString::fromUtf8("Travaille dans le dossier KORVAL IR des Documents de l'utilisateur, créé au "
                             "premier lancement avec les spectres de démonstration installés à côté du "
                             "programme : c'est ainsi que les raccourcis du menu Démarrer le lancent sous "
                             "Windows.");
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(
        "KORVAL IR : reçoit les spectres infrarouges du spectromètre par la liaison série, les range "
        "dans data/ et les affiche.\n"
        "Le port série est, dans cet ordre : celui de --port, celui de la variable "
        "KORVAL_IR_SERIAL_DEVICE, celui gardé d'un lancement précédent avec --port, celui réglé pour "
        "tout l'ordinateur, sinon COM1 (/dev/ttyS0 sous Linux). Un échec de connexion parle du port COM1, "
        "puis nomme le port "
        "réellement utilisé."));
    // Kept in a variable because isSet(help) below looks the option up again; -h and --help both
    // count.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QString::fromUtf8("Affiche cette aide, puis quitte."));
    parser.addOption(help);
    parser.addOption(QCommandLineOption(
        PortOption,
        QString::fromUtf8("Port série du spectromètre : un chemin de périphérique sous Linux (par exemple "
                          "/dev/ttyUSB0), COMn sous Windows (par exemple COM3). Il est gardé pour les "
                          "lancements suivants."),
        QString::fromUtf8("nom")));
    parser.addOption(QCommandLineOption(
        ListPortsOption,
        QString::fromUtf8(
            "Affiche les ports série que voit l'ordinateur et celui qu'ouvre KORVAL_IR, puis quitte.")));

    parser.addOption(QCommandLineOption(DocumentsOption, documentsOptionHelp()));

    CommandLine line;
    // parse() reports a failure through its result, where process() would print it and exit by
    // itself. An unknown option or a final --port without its value ends here, even beside --help.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        line.message = parser.errorText() + QStringLiteral("\n");
        return line;
    }
    // The parser accepts stray words without complaint, so they are refused here: a bare COM3
    // without --port gives "Argument inattendu : COM3".
    if (!parser.positionalArguments().isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.message =
            QString::fromUtf8("Argument inattendu : %1\n").arg(parser.positionalArguments().first());
        return line;
    }
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        // The help text names the program, which needs the application object.
        if (QCoreApplication::instance())
            line.message = parser.helpText();
        return line;
    }
    // With --list-ports too: the listing then names the port given, as the start button would open it.
    line.port = parser.value(PortOption);
    line.documents = parser.isSet(DocumentsOption);
    // Otherwise the action keeps its default, Start.
    if (parser.isSet(ListPortsOption))
        line.action = CommandLine::Action::ListPorts;
    return line;
}

// Errors count as console-only too, since any action but Start does.
bool wantsConsoleOnly(const QStringList& arguments)
{
    const CommandLine line = parseCommandLine(arguments);
    return line.action != CommandLine::Action::Start;
}
