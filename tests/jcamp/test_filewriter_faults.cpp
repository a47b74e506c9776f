// SPDX-License-Identifier: GPL-3.0-or-later
// The writer under a failing or stalling disk, through the fault injector loaded into jdx2txt: a
// flush or a rename that fails refuses the replacement, and a writer killed at any step leaves the
// old text or the new one whole, and nothing once the next writer of the file has run.

#include "check.h"
#include "jcamp/asciiexport.h"
#include "osutil.h"
#include "util.h"
#include "writertests.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace testutil;

namespace
{

// The injector and its rules in the environment of the programs started while this lives.
class Faults
{
  public:
    explicit Faults(const std::string& rules, const std::string& stalled = std::string())
    {
        ::setenv("LD_PRELOAD", FAULTSHIM_PATH, 1);
        ::setenv("KORVAL_FAULTS", rules.c_str(), 1);
        ::setenv("KORVAL_FAULT_STALLED", stalled.c_str(), 1);
    }
    ~Faults()
    {
        ::unsetenv("LD_PRELOAD");
        ::unsetenv("KORVAL_FAULTS");
        ::unsetenv("KORVAL_FAULT_STALLED");
    }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;
};

// Whether the system gives unnamed files in that folder: the writer then names its temporary file
// only just before the rename, with a link.
bool unnamedFilesIn(const std::string& folder)
{
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
#else
    (void)folder;
    return false;
#endif
}

} // namespace

// Each case runs in a folder of its own, where every file is written once: the FAT driver of the
// FAT run loses track of its disk's clusters when files are cut short and written again.

TEST_CASE(aFailedFlushOrRenameRefusesTheReplacement)
{
    struct Case {
        std::string rules;
        std::string cause;
    };
    // The temporary file's flush: it is in the folder ("/#123 (deleted)" while it has no name),
    // which the folder's own flush is not.
    const std::vector<Case> cases = {
        {"fsync:/10/:fail=EIO", "erreur de lecture ou d'écriture du disque"},
        {"fsync:/10/:fail=ENOSPC", "disque plein"},
        {"rename:10/10.TXT:fail=EIO", "erreur de lecture ou d'écriture du disque"},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        const std::string folder = scratch.file("10"), jdx = folder + "/10.JDX", txt = folder + "/10.TXT";
        std::filesystem::create_directory(folder);
        writeFile(jdx, spectrumOf(50));
        writeFile(txt, "old text\n");
        int status = -1;
        {
            const Faults faults(c.rules);
            status = runProgram(JDX2TXT_PATH, {jdx, txt}, scratch.file("out"), scratch.file("err"));
        }
        CHECK_EQ(status, 3);
        const std::string err = readFile(scratch.file("err"));
        CHECK(err.find("impossible d'écrire le fichier texte : " + c.cause) != std::string::npos);
        CHECK_EQ(readFile(txt), std::string("old text\n"));
        CHECK_EQ(listFolder(folder).size(), std::size_t(2));
        if (status != 3)
            check::fail(__FILE__, __LINE__, "rules " + c.rules + ": " + err);
    }
}

// Killed at each step of a replacement: before the flush is done, while the temporary file is
// given its name, before and after the rename. The text file is whole, old or new, and the next
// conversion removes what the killed one left.
TEST_CASE(aWriterKilledAtAnyStepLeavesAWholeTextAndTheNextOneCleansUp)
{
    std::string text;
    {
        ScratchDir dir;
        writeFile(dir.file("10.JDX"), spectrumOf(50));
        CHECK_EQ(AsciiExport(dir.file("10.JDX").c_str(), dir.file("10.TXT").c_str(), ";"), 0);
        text = readFile(dir.file("10.TXT"));
    }
    struct Case {
        std::string rules;
        bool replaced;    // the new text is in place when the writer is killed
        bool unnamedOnly; // the step exists only where temporary files start without a name
    };
    const std::vector<Case> cases = {
        {"fsync:/10/:stall", false, false},
        {"link:.10.TXT.tmp:stall", false, true},
        {"link:.10.TXT.tmp:stall-after", false, true},
        {"rename:10/10.TXT:stall", false, false},
        {"rename:10/10.TXT:stall-after", true, false},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        const std::string folder = scratch.file("10"), jdx = folder + "/10.JDX", txt = folder + "/10.TXT";
        std::filesystem::create_directory(folder);
        if (c.unnamedOnly && !unnamedFilesIn(folder)) {
            std::printf("aWriterKilledAtAnyStepLeavesAWholeTextAndTheNextOneCleansUp: %s left out, temporary "
                        "files have names from the start here\n",
                        c.rules.c_str());
            continue;
        }
        writeFile(jdx, spectrumOf(50));
        writeFile(txt, "old text\n");
        const std::string stalled = scratch.file("stalled");
        {
            const Faults faults(c.rules, stalled);
            Child writer(JDX2TXT_PATH, {jdx, txt});
            CHECK(writer.started());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (writer.running() && !exists(stalled) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            CHECK(exists(stalled));
            writer.kill();
        }
        CHECK_EQ(readFile(txt), c.replaced ? text : std::string("old text\n"));
        // The next conversion puts the text in place and removes what the killed one left.
        CHECK_EQ(runProgram(JDX2TXT_PATH, {jdx, txt}, scratch.file("out"), scratch.file("err")), 0);
        CHECK(readFile(txt) == text);
        std::vector<std::string> left = listFolder(folder);
        std::sort(left.begin(), left.end());
        CHECK_EQ(left, (std::vector<std::string>{"10.JDX", "10.TXT"}));
        if (left.size() != 2)
            check::fail(__FILE__, __LINE__, "rules " + c.rules);
    }
}
