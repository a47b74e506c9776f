// SPDX-License-Identifier: GPL-3.0-or-later
// jdx2txt [--strict] INPUT OUTPUT [SEPARATOR]: converts one JCAMP-DX file into the two-column text
// that the acquisition program writes (separator ";" by default; OUTPUT "-" is standard output).
// The exit status is the reader's status code; failures, Y-check mismatches and a file that seems
// damaged are reported on stderr. With --strict, a damaged file ends with DamagedStatus once its
// text is written. jdx2txt --help says so in French.

#include "jcamp/jcamp.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// sysexits' EX_DATAERR, apart from the reader's statuses and the usage error's 64.
constexpr int DamagedStatus = 65;

const char* cause(JcampStatus st)
{
    switch (st) {
    case JCAMP_NO_MEMORY:
        return "mémoire insuffisante pour convertir ce fichier";
    case JCAMP_CANNOT_OPEN_INPUT:
        return "impossible d'ouvrir le fichier JCAMP-DX en lecture";
    case JCAMP_CANNOT_OPEN_OUTPUT:
        return "impossible d'écrire le fichier texte";
    case JCAMP_NOT_JCAMP:
        return "ce n'est pas un fichier JCAMP-DX contenant un spectre";
    case JCAMP_NOT_READY:
        return "erreur interne : étapes de conversion dans le désordre";
    default:
        return "erreur inconnue";
    }
}

std::string shortest(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// A name of the standard output (/dev/stdout, a link to the file it goes to) is written there;
// /dev/null, a terminal or a pipe as OUTPUT are written to, never replaced; any other OUTPUT is
// replaced as the programs' text files are.
JcampStatus writeOutput(const JcampFile& file, const std::string& output, const std::string& separator,
                        platform::Failure& why)
{
    if (output == "-" || platform::leadsToStandardOutput(output))
        return file.writeTextToStandardOutput(separator);
    return platform::isSpecialFile(output) ? file.writeTextInPlace(output, separator, &why)
                                           : file.writeText(output, separator, &why);
}

int run(std::vector<std::string> args)
{
    const bool strict = args.size() > 1 && args[1] == "--strict";
    if (strict)
        args.erase(args.begin() + 1);
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr,
                     "usage : jdx2txt [--strict] ENTREE.JDX SORTIE.TXT [SEPARATEUR]  (SORTIE \"-\" : "
                     "sortie standard, séparateur \";\" par défaut ; avec --strict, un fichier qui "
                     "semble endommagé finit avec le statut %d)\n",
                     DamagedStatus);
        return 64;
    }
    const std::string& input = args[1];
    const std::string& output = args[2];
    const std::string separator = args.size() == 4 ? args[3] : ";";

    JcampFile file;
    JcampStatus st = file.decode(input);
    JcampDamage damage;
    platform::Failure outputFailure = platform::Failure::None;
    if (st == JCAMP_OK) {
        for (const JcampYCheck& c : file.yCheckMismatches())
            std::fprintf(stderr,
                         "jdx2txt : %s : avertissement : ligne %zu : la valeur de contrôle Y (%s) diffère "
                         "de la première ordonnée de la ligne suivante (%s)\n",
                         input.c_str(), c.line, shortest(c.checkValue).c_str(),
                         shortest(c.nextValue).c_str());
        damage = file.damage();
        if (damage.kind != JcampDamage::Kind::None)
            std::fprintf(stderr,
                         "jdx2txt : %s : attention : le fichier semble endommagé (%s) : refaites "
                         "l'enregistrement de ce spectre\n",
                         input.c_str(), damageText(damage).c_str());
        st = writeOutput(file, output, separator, outputFailure);
    }
    if (st != JCAMP_OK) {
        const std::string& named = st == JCAMP_CANNOT_OPEN_OUTPUT ? output : input;
        std::string why = cause(st);
        if (outputFailure != platform::Failure::None)
            why = why + " : " + platform::failureText(outputFailure);
        // A bound of the reader is a limit, not a lack of memory; a file that is no spectrum says why.
        if (file.problem == JcampProblem::TooManyPoints || file.problem == JcampProblem::TooManyValues)
            why = problemText(file.problem);
        else if (st == JCAMP_NOT_JCAMP)
            why = why + " : " + problemText(file.problem);
        std::fprintf(stderr, "jdx2txt : %s : %s\n", named == "-" ? "sortie standard" : named.c_str(),
                     why.c_str());
    }
    if (st == JCAMP_OK && strict && damage.kind != JcampDamage::Kind::None)
        return DamagedStatus;
    return st;
}

// jdx2txt --help (or -h) alone: what the program does, on the standard output.
bool printsHelp(const std::vector<std::string>& args)
{
    if (args.size() != 2 || (args[1] != "--help" && args[1] != "-h"))
        return false;
    std::printf(
        "Utilisation : jdx2txt [--strict] ENTREE.JDX SORTIE.TXT [SEPARATEUR]\n"
        "Convertit un fichier JCAMP-DX en fichier texte à deux colonnes, nombre d'onde et ordonnée, tel "
        "que KORVAL_IR l'écrit pour chaque spectre.\n"
        "\n"
        "SORTIE.TXT est remplacé d'un coup, une fois entièrement écrit ; \"-\" écrit sur la sortie "
        "standard. Les colonnes sont séparées par SEPARATEUR, \";\" par défaut.\n"
        "\n"
        "Une erreur est expliquée en une ligne sur la sortie d'erreur. Chaque valeur de contrôle Y qui "
        "diffère de la ligne suivante, et un fichier qui semble endommagé, y sont signalés aussi ; le "
        "texte est écrit quand même.\n"
        "\n"
        "Options :\n"
        "  --strict      Un fichier qui semble endommagé finit avec le statut %d, une fois son texte "
        "écrit.\n"
        "  -h, --help    Affiche cette aide, puis quitte.\n"
        "\n"
        "Statut de sortie :\n"
        "  0    réussite\n"
        "  1    mémoire insuffisante, ou fichier au-delà des limites du lecteur\n"
        "  2    fichier JCAMP-DX illisible\n"
        "  3    fichier texte impossible à écrire\n"
        "  4    pas un spectre JCAMP-DX\n"
        "  64   ligne de commande erronée\n"
        "  %d   fichier qui semble endommagé, avec --strict\n",
        DamagedStatus, DamagedStatus);
    return true;
}

} // namespace

#ifdef _WIN32
// Windows passes the command line in the ANSI code page to main(): names outside it would be lost.
int wmain(int argc, wchar_t** argv)
{
    platform::showUtf8OnConsole();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(platform::utf8FromWide(argv[i]));
    return printsHelp(args) ? 0 : run(args);
}
#else
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    return printsHelp(args) ? 0 : run(args);
}
#endif
