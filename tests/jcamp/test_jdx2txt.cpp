// SPDX-License-Identifier: GPL-3.0-or-later
// jdx2txt from outside: the fixtures of files that published readers get wrong, its exit status,
// its French messages and its Y-check warnings.

#include "check.h"
#include "osutil.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"

#include <algorithm>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace testutil;

namespace
{

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

Run jdx2txt(const ScratchDir& dir, const std::vector<std::string>& args)
{
    Run r;
    r.status = runProgram(JDX2TXT_PATH, args, dir.file("stdout"), dir.file("stderr"));
    r.out = readFile(dir.file("stdout"));
    r.err = readFile(dir.file("stderr"));
    return r;
}

std::string fixture(const std::string& name)
{
    return std::string(FIXTURES_DIR) + "/" + name;
}

std::size_t lineCount(const std::string& s)
{
    std::size_t n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

} // namespace

TEST_CASE(realWorldFilesConvertExactly)
{
    ScratchDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"dup_after_check.jdx", "4000;1\n3998;2\n3996;3\n3994;3\n3992;4\n"},
        {"dup_s_line_end.jdx", "4000;1\n3998;2\n3996;3\n3994;4\n3992;5\n3990;6\n"},
        {"final_check_line.jdx", "10;0\n9;1\n8;2\n7;3\n6;4\n"},
        {"dup_after_sqz.jdx", "4000;15\n3998;15\n3996;2\n3994;32\n3992;32\n3990;32\n"},
        {"commas.jdx", "4400;17\n4398;18\n4396;19\n4394;20\n"},
        {"xydata_blanks.jdx", "4400;1\n4398;2\n4396;3\n"},
        {"remark_after_number.jdx", "4400;1\n4398;2\n4396;3\n"},
        {"ctrl_z.jdx", "4400;7\n4398;8\n4396;9\n"},
        {"exponent_line_end.jdx", "4400;0.5\n4398;0.010971\n"},
        {"instrument_crlf.jdx", "4400;0.2035\n4398;0.2037\n4396;0.2039\n4394;0.2041\n4392;0.2041\n"
                                "4390;0.2041\n4388;0.2041\n4386;0.204\n4384;0.2039\n4382;0.2038\n"
                                "4380;0.2039\n4378;0.2041\n"},
    };
    for (const auto& [name, expected] : cases) {
        const Run r = jdx2txt(dir, {fixture(name), "-"});
        CHECK_EQ(r.status, 0);
        CHECK_EQ(r.out, expected);
        CHECK_EQ(r.err, std::string());
        if (r.out != expected)
            check::fail(__FILE__, __LINE__, "fixture " + name);
    }
}

TEST_CASE(aDifDupInstrumentSpectrumBecomesTheTextFile)
{
    ScratchDir dir;
    std::vector<std::int64_t> y(1976);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 1500 + static_cast<std::int64_t>((i / 7) % 50) * (i % 400 < 200 ? 3 : -2);
    writeFile(dir.file("20.JDX"), encodeJcamp(y, 4400, 450, 0.0001, JdxForm::DifDup, "20 %"));
    std::string expected;
    for (std::size_t i = 0; i < y.size(); ++i)
        expected += std::to_string(4400 - 2 * static_cast<int>(i)) + ";" + g(y[i] * 0.0001) + "\n";

    // Over an older text file of another spectrum.
    writeFile(dir.file("20.TXT"), "4400;9\n4398;9\n");
    Run r = jdx2txt(dir, {dir.file("20.JDX"), dir.file("20.TXT")});
    CHECK_EQ(r.status, 0);
    CHECK_EQ(r.out + r.err, std::string());
    CHECK(readFile(dir.file("20.TXT")) == expected);

    // Another separator, and standard output.
    r = jdx2txt(dir, {dir.file("20.JDX"), "-", ", "});
    CHECK_EQ(r.status, 0);
    CHECK_EQ(r.out.substr(0, 22), std::string("4400, 0.15\n4398, 0.15\n"));
    CHECK_EQ(lineCount(r.out), std::size_t(1976));
}

TEST_CASE(yCheckMismatchesAreWarnedWithTheirLineNumbers)
{
    ScratchDir dir;
    const Run r = jdx2txt(dir, {fixture("ycheck_mismatch.jdx"), dir.file("out.txt")});
    CHECK_EQ(r.status, 0);
    // Two warnings, then the file said to be damaged from the first.
    CHECK_EQ(lineCount(r.err), std::size_t(3));
    CHECK(r.err.find("ligne 12 :") != std::string::npos);
    CHECK(r.err.find("ligne 13 :") != std::string::npos);
    CHECK(r.err.find("(contrôle de la ligne 12 en échec)") != std::string::npos);
    CHECK(r.err.find("ycheck_mismatch.jdx") != std::string::npos);
    CHECK(r.err.find("avertissement") != std::string::npos);
    CHECK_EQ(readFile(dir.file("out.txt")), std::string("4000;1\n3998;2\n3996;4\n3994;4\n3992;4\n"));
}

// A file damaged on disk is converted as the reader decodes it, and said to be damaged; with
// --strict the status says so too.
TEST_CASE(damagedFilesAreSaidSoAndFailWithStrict)
{
    ScratchDir dir;
    const std::string whole = spectrum("4000 1 2\n3996 3 4\n3992 5\n");
    const std::string nul = spectrum(std::string("4000 1 2\n3996 3") + '\0' + " 4\n3992 5\n");
    const std::string lost = spectrum("4000 1 2\n3992 5\n");
    writeFile(dir.file("whole.jdx"), whole);
    writeFile(dir.file("nulbyte.jdx"), nul); // "nul.jdx" would be Windows' null device
    writeFile(dir.file("lost.jdx"), lost);
    struct Case {
        std::string file;
        std::string found; // what stderr says, empty for nothing
        std::string text;
    };
    const std::vector<Case> cases = {
        {"whole.jdx", "", "4000;1\n3998;2\n3996;3\n3994;4\n3992;5\n"},
        {"nulbyte.jdx", "(NPOINTS = 5, 4 points lus)", "4000;1\n3998;2\n3996;3\n3994;5\n3992;0\n"},
        {"lost.jdx", "(NPOINTS = 5, 3 points lus)", "4000;1\n3998;2\n3996;5\n3994;0\n3992;0\n"},
    };
    for (const Case& c : cases) {
        for (bool strict : {false, true}) {
            std::vector<std::string> args = {dir.file(c.file), dir.file("out.txt")};
            if (strict)
                args.insert(args.begin(), "--strict");
            writeFile(dir.file("out.txt"), "old\n");
            const Run r = jdx2txt(dir, args);
            CHECK_EQ(readFile(dir.file("out.txt")), c.text);
            if (c.found.empty()) {
                CHECK_EQ(r.status, 0);
                CHECK_EQ(r.err, std::string());
                continue;
            }
            CHECK_EQ(r.status, strict ? 65 : 0);
            std::string err = r.err; // standard error is text: "\r\n" on Windows
            err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
            CHECK_EQ(err, "jdx2txt : " + dir.file(c.file) + " : attention : le fichier semble endommagé " +
                              c.found + " : refaites l'enregistrement de ce spectre\n");
        }
    }
    // A failure keeps the reader's status, --strict or not.
    CHECK_EQ(jdx2txt(dir, {"--strict", dir.file("absent.jdx"), dir.file("out.txt")}).status, 2);
    const Run usage = jdx2txt(dir, {"--strict", dir.file("whole.jdx")});
    CHECK_EQ(usage.status, 64);
    CHECK(usage.err.find("--strict") != std::string::npos);
}

TEST_CASE(failuresExitWithTheStatusAndOneFrenchLine)
{
    ScratchDir dir;
    writeFile(dir.file("old.txt"), "old\n");
    writeFile(dir.file("empty.jdx"), "");
    std::string cr = spectrum("4000 1 2 3 4 5\n");
    for (char& c : cr)
        c = c == '\n' ? '\r' : c;
    writeFile(dir.file("cr.jdx"), cr);
    writeFile(dir.file("huge.jdx"), spectrum("4000 1 2 3 4 5\n", std::to_string(JcampMaxPoints + 1ull)));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string named;
        std::string cause;
    };
    std::vector<Case> cases = {
        {{dir.file("absent.jdx"), dir.file("old.txt")}, 2, "absent.jdx", "impossible d'ouvrir"},
        {{fixture("not_jcamp.jdx"), dir.file("old.txt")}, 4, "not_jcamp.jdx", "pas un fichier JCAMP-DX"},
        {{fixture("link_only.jdx"), dir.file("old.txt")}, 4, "link_only.jdx", "aucun bloc de données"},
        {{dir.file("empty.jdx"), dir.file("old.txt")}, 4, "empty.jdx", "spectre : le fichier est vide"},
        {{dir.file("cr.jdx"), dir.file("old.txt")}, 4, "cr.jdx", "retour chariot seul (CR)"},
        // A bound of the reader is said as such, not as a lack of memory.
        {{dir.file("huge.jdx"), dir.file("old.txt")},
         1,
         "huge.jdx",
         "huge.jdx : le spectre a plus de " + std::to_string(JcampMaxPoints) +
             " points, la limite du lecteur"},
        {{fixture("commas.jdx"), dir.file("none/out.txt")},
         3,
         "none/out.txt",
         "impossible d'écrire le fichier texte : fichier ou dossier introuvable"},
        {{fixture("commas.jdx"), dir.path()},
         3,
         dir.path(),
         "impossible d'écrire le fichier texte : c'est un dossier"},
    };
#ifndef _WIN32
    cases.push_back({{fixture("commas.jdx"), dir.file("pipe")}, 3, "pipe", "aucun programme ne lit ce tube"});
    ::mkfifo(dir.file("pipe").c_str(), 0644);
#endif
    for (const Case& c : cases) {
        const Run r = jdx2txt(dir, c.args);
        CHECK_EQ(r.status, c.status);
        CHECK_EQ(lineCount(r.err), std::size_t(1));
        CHECK(r.err.find(c.named) != std::string::npos);
        CHECK(r.err.find(c.cause) != std::string::npos);
        CHECK_EQ(r.out, std::string());
        CHECK_EQ(readFile(dir.file("old.txt")), std::string("old\n"));
    }
    // A device is written to, never replaced.
#ifdef _WIN32
    const Run toNull = jdx2txt(dir, {fixture("commas.jdx"), "NUL"});
#else
    const Run toNull = jdx2txt(dir, {fixture("commas.jdx"), "/dev/null"});
#endif
    CHECK_EQ(toNull.status, 0);
    CHECK_EQ(toNull.err, std::string());

    const Run usage = jdx2txt(dir, {fixture("commas.jdx")});
    CHECK_EQ(usage.status, 64);
    CHECK(usage.err.find("usage") != std::string::npos);
}

// --help (the manual page is made from it) says every way the program can end.
TEST_CASE(helpPrintsTheUsageAndEveryExitStatus)
{
    ScratchDir dir;
    for (const char* option : {"--help", "-h"}) {
        const Run r = jdx2txt(dir, {option});
        CHECK_EQ(r.status, 0);
        CHECK_EQ(r.err, std::string());
        std::string out = r.out; // standard output is text: "\r\n" on Windows
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
        CHECK(out.rfind("Utilisation : jdx2txt [--strict] ENTREE.JDX SORTIE.TXT [SEPARATEUR]\n", 0) == 0);
        for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  64 ", "\n  65 "})
            CHECK(out.find(status) != std::string::npos);
    }
    // Beside other arguments it is a file name like any other.
    CHECK_EQ(jdx2txt(dir, {"--help", dir.file("out.txt")}).status, 2);
}

TEST_CASE(namesOutsideAsciiReachTheFilesAndTheMessages)
{
    ScratchDir dir;
    writeFile(dir.file("Łódź.jdx"), spectrum("4000 1 2 3 4 5\n"));
    writeFile(dir.file("Łódź.txt"), "older\n");
    Run r = jdx2txt(dir, {dir.file("Łódź.jdx"), dir.file("Łódź.txt")});
    CHECK_EQ(r.status, 0);
    CHECK_EQ(r.out + r.err, std::string());
    CHECK_EQ(readFile(dir.file("Łódź.txt")), std::string("4000;1\n3998;2\n3996;3\n3994;4\n3992;5\n"));

    r = jdx2txt(dir, {dir.file("absent, déjà.jdx"), dir.file("Łódź.txt")});
    CHECK_EQ(r.status, 2);
    CHECK(r.err.find("absent, déjà.jdx : impossible d'ouvrir") != std::string::npos);
    CHECK_EQ(readFile(dir.file("Łódź.txt")), std::string("4000;1\n3998;2\n3996;3\n3994;4\n3992;5\n"));
}

#ifndef _WIN32
namespace
{

bool isLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

// An OUTPUT that names jdx2txt's own standard output, by whatever name or link, gets the text
// there, and every link stays. (/dev/stdout itself is left out: a jdx2txt that replaced it would
// replace the machine's; the link to /proc/self/fd/1 here is what it is.)
TEST_CASE(anOutputNamingTheStandardOutputIsWrittenThere)
{
    ScratchDir dir;
    const std::string self = dir.file("self"), chain = dir.file("chain"), toFile = dir.file("to-stdout");
    CHECK(::symlink("/proc/self/fd/1", self.c_str()) == 0);
    CHECK(::symlink(self.c_str(), chain.c_str()) == 0);
    CHECK(::symlink(dir.file("stdout").c_str(), toFile.c_str()) == 0); // the file the output goes to
    for (const std::string& output : {std::string("-"), std::string("/dev/fd/1"), std::string("/proc/self/fd/1"),
                                      self, chain, toFile}) {
        const Run r = jdx2txt(dir, {fixture("commas.jdx"), output});
        CHECK_EQ(r.status, 0);
        CHECK_EQ(r.out, std::string("4400;17\n4398;18\n4396;19\n4394;20\n"));
        CHECK_EQ(r.err, std::string());
        if (r.out.empty())
            check::fail(__FILE__, __LINE__, "output " + output);
    }
    CHECK(isLink(self) && isLink(chain) && isLink(toFile));
}

// A link to a device or a pipe is written through; one to a socket is refused. None is replaced.
TEST_CASE(aLinkToADevicePipeOrSocketIsNeverReplaced)
{
    ScratchDir dir;
    CHECK(::mkfifo(dir.file("pipe").c_str(), 0644) == 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    CHECK(socketPath.size() < sizeof address.sun_path);
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    CHECK(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    struct Case {
        std::string target;
        int status;
        std::string cause;
    };
    for (const Case& c : {Case{"/dev/null", 0, ""}, Case{dir.file("pipe"), 3, "aucun programme ne lit ce tube"},
                          Case{socketPath, 3, "ce n'est pas un fichier ordinaire"}}) {
        const std::string link = dir.file("out.txt");
        ::unlink(link.c_str());
        CHECK(::symlink(c.target.c_str(), link.c_str()) == 0);
        const Run r = jdx2txt(dir, {fixture("commas.jdx"), link});
        CHECK_EQ(r.status, c.status);
        CHECK(r.err.find(c.cause) != std::string::npos);
        CHECK(isLink(link));
    }
    ::close(sock);
}
#endif
