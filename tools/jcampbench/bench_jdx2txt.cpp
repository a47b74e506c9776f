// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of jdx2txt as a whole process (not a test). Each run is a fresh process converting a
// JCAMP-DX file into a text file that does not exist yet, timed from its spawn to its end; what is
// compared runs by turns, and every figure is a median.
//   100,000, 1,000,000 and 10,000,000 points, DIFDUP and AFFN: jdx2txt against the parse alone of
//     a JavaScript JCAMP-DX parser, timed by the parser's own process around its convert() call.
//     Budget: jdx2txt at least 1.5 times faster.
//   10,000,000 points, DIFDUP and AFFN: jdx2txt against a reference build of jdx2txt, pair by pair,
//     the order swapped from one pair to the next, with the processes' elapsed and system times
//     beside their user times. Budget: no more user time (the median of the pairs' ratios).
//
// bench_jdx2txt --jdx2txt PATH [--peer NODE SCRIPT] [--reference PATH] [--runs N]
//   --peer       the parser's timing script (jcampconverter-parse.mjs) and the node that runs it
//   --reference  the reference jdx2txt
//   --runs       runs of each comparison (by default more for the smaller spectra)
// A comparison whose program is not given is left out.

#include "tools/jcampbench/benchdata.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_jdx2txt: %s\n", what.c_str());
    std::exit(1);
}

std::vector<char*> argvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

struct Times {
    double wall = 0;   // from its spawn to its end
    double user = 0;   // the process's time in its own code
    double system = 0; // and in the kernel's, for it
};

// One conversion by program into a new output file.
Times timeConversion(const std::string& program, const std::string& input, const std::string& output)
{
    if (::unlink(output.c_str()) != 0 && errno != ENOENT)
        fail("cannot remove " + output + ": " + std::strerror(errno));
    std::vector<std::string> args = {program, input, output};
    std::vector<char*> argv = argvOf(args);
    pid_t pid;
    const auto start = Clock::now();
    const int spawned = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawned != 0)
        fail("cannot start " + program + ": " + std::strerror(spawned));
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            fail("wait4: " + std::string(std::strerror(errno)));
    Times t;
    t.wall = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(program + " " + input + " failed (status " + std::to_string(status) + ")");
    const auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec / 1e6; };
    t.user = seconds(usage.ru_utime);
    t.system = seconds(usage.ru_stime);
    return t;
}

// The parser's process, kept running between its timed calls so that one file is read once.
class Peer
{
  public:
    Peer(const std::string& node, const std::string& script, const std::string& input)
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            fail("pipe: " + std::string(std::strerror(errno)));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<std::string> args = {node, script, input};
        std::vector<char*> argv = argvOf(args);
        const int spawned = ::posix_spawnp(&pid, node.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (spawned != 0)
            fail("cannot start " + node + ": " + std::strerror(spawned));
        // Later conversions need not inherit the parser's pipes.
        ::fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
        ::fcntl(fromChild[0], F_SETFD, FD_CLOEXEC);
        to = ::fdopen(toChild[1], "w");
        from = ::fdopen(fromChild[0], "r");
        char line[256];
        if (!to || !from || !std::fgets(line, sizeof line, from) || std::strncmp(line, "ready", 5) != 0)
            fail(script + " did not start on " + input);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer()
    {
        std::fclose(to); // its end of input ends it
        std::fclose(from);
        int status;
        ::waitpid(pid, &status, 0);
    }

    // One convert() call: its seconds as the parser's process measured them, and the points found.
    double parse(std::size_t& points)
    {
        char line[256];
        double ms = 0;
        if (std::fputs("run\n", to) < 0 || std::fflush(to) != 0 || !std::fgets(line, sizeof line, from) ||
            std::sscanf(line, "%lf %zu", &ms, &points) != 2)
            fail("the JavaScript parser stopped answering");
        return ms / 1e3;
    }

  private:
    pid_t pid = -1;
    std::FILE* to = nullptr;
    std::FILE* from = nullptr;
};

bool sameContent(const std::string& a, const std::string& b)
{
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    while (same) {
        const std::size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const std::size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return same;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

struct Spectrum {
    const char* name;
    JdxForm form;
    std::string input;
    std::string output;
};

std::vector<Spectrum> writeSpectra(const std::string& dir, std::size_t points, const char* tag)
{
    std::vector<Spectrum> spectra = {{"DIFDUP", JdxForm::DifDup, "", ""}, {"AFFN", JdxForm::Affn, "", ""}};
    for (Spectrum& s : spectra) {
        const std::string base = dir + "/" + tag + "-" + s.name;
        s.input = base + ".jdx";
        s.output = base + ".txt";
        if (!writeBenchFile(s.input, benchJcamp(points, s.form, s.name)))
            std::exit(1);
    }
    return spectra;
}

void describe(const Spectrum& s, const std::string& program)
{
    timeConversion(program, s.input, s.output); // warms the file cache and the program
    std::printf("  %-6s  %6.2f MB of JCAMP-DX -> %6.2f MB of text\n", s.name,
                static_cast<double>(benchFileSize(s.input)) / 1e6,
                static_cast<double>(benchFileSize(s.output)) / 1e6);
}

// A count of points as the figures write it: "1,000,000".
std::string grouped(std::size_t n)
{
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

void againstPeer(const std::vector<Spectrum>& spectra, const std::string& jdx2txt, const std::string& node,
                 const std::string& script, std::size_t points, int runs)
{
    std::printf("%s points: jdx2txt (whole process, new text file) against jcampconverter 12.5.3 "
                "(convert() alone, in node, after one untimed call), %d runs by turns, medians\n",
                grouped(points).c_str(), runs);
    for (const Spectrum& s : spectra) {
        describe(s, jdx2txt);
        Peer peer(node, script, s.input);
        std::size_t found = 0;
        peer.parse(found);
        if (found != points)
            fail("the JavaScript parser found " + std::to_string(found) + " points in " + s.input);
        std::vector<double> ours, theirs;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(timeConversion(jdx2txt, s.input, s.output).wall);
            theirs.push_back(peer.parse(found));
        }
        const double a = median(ours), b = median(theirs);
        std::printf("    jdx2txt                   %8.1f ms\n", a * 1e3);
        std::printf("    jcampconverter convert()  %8.1f ms\n", b * 1e3);
        std::printf("    budget: jdx2txt %-6s at %s points at least 1.5 x faster than the JavaScript parse: "
                    "%.2f x  %s\n",
                    s.name, grouped(points).c_str(), b / a, verdict(b / a >= 1.5));
    }
}

void againstReference(const std::vector<Spectrum>& spectra, const std::string& jdx2txt,
                      const std::string& reference, int runs)
{
    std::printf("10,000,000 points: jdx2txt against the reference build (whole processes, new text files), "
                "%d pairs, order swapped each pair, medians\n",
                runs);
    for (const Spectrum& s : spectra) {
        describe(s, jdx2txt);
        const std::string referenceOutput = s.output + ".reference";
        timeConversion(reference, s.input, referenceOutput);
        std::printf(sameContent(s.output, referenceOutput) ? "    both write the same text\n"
                                                           : "    note: the two write different texts\n");
        std::vector<Times> ours, theirs;
        for (int r = 0; r < runs; ++r) {
            if (r % 2 == 0) {
                ours.push_back(timeConversion(jdx2txt, s.input, s.output));
                theirs.push_back(timeConversion(reference, s.input, referenceOutput));
            } else {
                theirs.push_back(timeConversion(reference, s.input, referenceOutput));
                ours.push_back(timeConversion(jdx2txt, s.input, s.output));
            }
        }
        // Medians of each side, and of the ratios pair by pair.
        const auto medians = [&](double Times::*field) {
            std::vector<double> a, b, ratios;
            for (int r = 0; r < runs; ++r) {
                a.push_back(ours[r].*field);
                b.push_back(theirs[r].*field);
                ratios.push_back(ours[r].*field / theirs[r].*field);
            }
            std::sort(ratios.begin(), ratios.end());
            return std::vector<double>{median(a), median(b), median(ratios), ratios.front(), ratios.back()};
        };
        const std::vector<double> wall = medians(&Times::wall), user = medians(&Times::user),
                                  system = medians(&Times::system);
        std::printf("                              %8s     %8s     %8s\n", "elapsed", "user", "system");
        std::printf("    jdx2txt                   %8.1f ms  %8.1f ms  %8.1f ms\n", wall[0] * 1e3,
                    user[0] * 1e3, system[0] * 1e3);
        std::printf("    reference jdx2txt         %8.1f ms  %8.1f ms  %8.1f ms\n", wall[1] * 1e3,
                    user[1] * 1e3, system[1] * 1e3);
        std::printf(
            "    ratio, pair by pair       %8.3f     %8.3f     %8.3f     (medians; user from %.3f to %.3f)\n",
            wall[2], user[2], system[2], user[3], user[4]);
        std::printf("    budget: jdx2txt %-6s at 10,000,000 points no more user time than the reference: %.3f x  "
                    "%s\n",
                    s.name, user[2], verdict(user[2] <= 1.0));
        std::remove(referenceOutput.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known, through a pipe too
    std::string jdx2txt, node, script, reference;
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--jdx2txt" && i + 1 < argc)
            jdx2txt = argv[++i];
        else if (a == "--peer" && i + 2 < argc) {
            node = argv[++i];
            script = argv[++i];
        } else if (a == "--reference" && i + 1 < argc)
            reference = argv[++i];
        else if (a == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            fail("usage: bench_jdx2txt --jdx2txt PATH [--peer NODE SCRIPT] [--reference PATH] [--runs N]");
    }
    if (jdx2txt.empty())
        fail("no --jdx2txt");
    const std::string dir = makeBenchFolder("bench-jdx2txt");
    if (dir.empty())
        return 1;
    // Each size's files are written once and removed once both comparisons that use them ran.
    struct Size {
        std::size_t points;
        const char* tag;
        int peerRuns;
    };
    for (const Size& size : {Size{100000, "100k", 21}, Size{1000000, "1M", 11}, Size{10000000, "10M", 5}}) {
        const bool withReference = !reference.empty() && size.points == 10000000;
        if (script.empty() && !withReference)
            continue;
        const std::vector<Spectrum> spectra = writeSpectra(dir, size.points, size.tag);
        if (!script.empty())
            againstPeer(spectra, jdx2txt, node, script, size.points, runs > 0 ? runs : size.peerRuns);
        if (withReference)
            againstReference(spectra, jdx2txt, reference, runs > 0 ? runs : 11);
        for (const Spectrum& s : spectra) {
            std::remove(s.input.c_str());
            std::remove(s.output.c_str());
        }
    }
    ::rmdir(dir.c_str());
    return 0;
}
