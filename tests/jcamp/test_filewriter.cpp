// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing files, on every platform: the whole new content or the old file as it was, folders
// refused, names outside ASCII, and the temporary files of writers that were killed.

#include "check.h"
#include "jcamp/asciiexport.h"
#include "jcamp/platform.h"
#include "osutil.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"
#include "writertests.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using namespace testutil;
using platform::Failure;
using platform::FileWriter;

namespace
{

std::vector<std::string> sortedFolder(const std::string& dir)
{
    std::vector<std::string> names = listFolder(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_CASE(aFileIsReplacedWholeOnlyWhenTheWriteIsCommitted)
{
    ScratchDir dir;
    const std::string path = dir.file("out.txt");
    CHECK(replace(path, "first\n"));
    CHECK_EQ(readFile(path), std::string("first\n"));
    CHECK(replace(path, "second, longer\n"));
    CHECK_EQ(readFile(path), std::string("second, longer\n"));
    CHECK(replace(path, "3\n"));
    CHECK_EQ(readFile(path), std::string("3\n"));
    {
        // Until the commit the old file is untouched; a write never committed leaves it so.
        FileWriter writer;
        CHECK(writer.open(path));
        CHECK(writer.write("abandoned\n", 10));
        CHECK_EQ(readFile(path), std::string("3\n"));
    }
    CHECK_EQ(readFile(path), std::string("3\n"));
    FileWriter writer;
    CHECK(writer.open(path));
    CHECK(writer.write("fourth\n", 7));
    CHECK_EQ(readFile(path), std::string("3\n"));
    CHECK(writer.commit());
    CHECK_EQ(readFile(path), std::string("fourth\n"));
    CHECK_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST_CASE(aFolderOrAMissingFolderIsRefused)
{
    ScratchDir dir;
    std::filesystem::create_directory(fsPath(dir.file("taken")));
    writeFile(dir.file("taken/inside"), "kept");
    Failure why = Failure::None;
    CHECK(!replace(dir.file("taken"), "x", &why));
    CHECK_EQ(why, Failure::IsFolder);
    CHECK_EQ(readFile(dir.file("taken/inside")), std::string("kept"));
    CHECK(!replace(dir.file("no/such/folder.txt"), "x", &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK_EQ(listFolder(dir.path()), std::vector<std::string>{"taken"});
    CHECK_EQ(std::string(platform::failureText(Failure::AccessDenied)), std::string("accès refusé"));
    CHECK_EQ(std::string(platform::failureText(Failure::DiskFull)), std::string("disque plein"));
}

TEST_CASE(namesOutsideAsciiAreWrittenAndConverted)
{
    ScratchDir dir;
    const std::string folder = dir.file("données");
    std::filesystem::create_directory(fsPath(folder));
    const std::string jdx = (fsPath(folder) / fsPath("Łódź.jdx")).u8string();
    const std::string txt = (fsPath(folder) / fsPath("Łódź 10 %.txt")).u8string();
    CHECK(replace(jdx, spectrumOf(5)));
    CHECK_EQ(readFile(jdx), spectrumOf(5));
    writeFile(txt, "an older, different text\n");
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    CHECK_EQ(readFile(txt), std::string("4400;0\n3412.5;0.7919\n2425;1.5838\n1437.5;0.3757\n450;1.1676\n"));
    CHECK_EQ(sortedFolder(folder), (std::vector<std::string>{"Łódź 10 %.txt", "Łódź.jdx"}));
}

TEST_CASE(aFlushedWriteReplacesTheOldFileOnlyAtCommit)
{
    ScratchDir dir;
    const std::string path = dir.file("10.JDX");
    writeFile(path, "old\n");
    FileWriter writer;
    CHECK(writer.open(path));
    CHECK(writer.write("new\n", 4));
    CHECK(writer.flush());
    CHECK_EQ(readFile(path), std::string("old\n"));
    CHECK(writer.commit());
    CHECK_EQ(readFile(path), std::string("new\n"));
    CHECK_EQ(listFolder(dir.path()), std::vector<std::string>{"10.JDX"});
}

TEST_CASE(aMoveNeverReplacesAndNeverCopies)
{
    ScratchDir dir;
    writeFile(dir.file("a.JDX"), "a\n");
    writeFile(dir.file("taken.JDX"), "taken\n");

    CHECK(platform::moveWithoutReplacing(dir.file("a.JDX"), dir.file("b.JDX")));
    CHECK(!exists(dir.file("a.JDX")));
    CHECK_EQ(readFile(dir.file("b.JDX")), std::string("a\n"));

    Failure why = Failure::None;
    CHECK(!platform::moveWithoutReplacing(dir.file("b.JDX"), dir.file("taken.JDX"), &why));
    CHECK_EQ(why, Failure::Exists);
    CHECK_EQ(readFile(dir.file("b.JDX")), std::string("a\n"));
    CHECK_EQ(readFile(dir.file("taken.JDX")), std::string("taken\n"));

    CHECK(!platform::moveWithoutReplacing(dir.file("a.JDX"), dir.file("c.JDX"), &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK(!platform::moveWithoutReplacing(dir.file("b.JDX"), dir.file("no/such/folder.JDX"), &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK_EQ(readFile(dir.file("b.JDX")), std::string("a\n"));

    // The backup folder: made once, found again, refused where a file has its name.
    CHECK(platform::makeFolder(dir.file("kept")));
    CHECK(platform::makeFolder(dir.file("kept")));
    CHECK(std::filesystem::is_directory(std::filesystem::u8path(dir.file("kept"))));
    CHECK(!platform::makeFolder(dir.file("taken.JDX"), &why));
    CHECK_EQ(why, Failure::Exists);
    CHECK(!platform::makeFolder(dir.file("no/such"), &why));
    CHECK_EQ(why, Failure::NotFound);
}

// A writer removes only what writers of its own file left when they were killed: temporary files
// named after that very file and after a process that no longer runs, held by nobody. Here the
// writer is jdx2txt, another process, and the running process is this test.
// The old spectrum kept under a second name: the same content under both, the first name left as
// it is, never a taken name replaced, and nothing left behind by a failure. (Where the disk has no
// hard links, as on FAT, the second name is a copy.)
TEST_CASE(aSecondNameKeepsTheFileAndNeverReplaces)
{
    ScratchDir dir;
    writeFile(dir.file("a.JDX"), "a\n");
    writeFile(dir.file("taken.JDX"), "taken\n");
    CHECK(platform::linkOrCopy(dir.file("a.JDX"), dir.file("b.JDX")));
    CHECK_EQ(readFile(dir.file("a.JDX")), std::string("a\n"));
    CHECK_EQ(readFile(dir.file("b.JDX")), std::string("a\n"));

    Failure why = Failure::None;
    CHECK(!platform::linkOrCopy(dir.file("a.JDX"), dir.file("taken.JDX"), &why));
    CHECK_EQ(why, Failure::Exists);
    CHECK_EQ(readFile(dir.file("taken.JDX")), std::string("taken\n"));
    CHECK(!platform::linkOrCopy(dir.file("missing.JDX"), dir.file("c.JDX"), &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK(!platform::linkOrCopy(dir.file("a.JDX"), dir.file("no/such/folder.JDX"), &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK_EQ(sortedFolder(dir.path()), (std::vector<std::string>{"a.JDX", "b.JDX", "taken.JDX"}));
}

TEST_CASE(aWriterRemovesOnlyTheStaleTemporaryFilesOfItsOwnFile)
{
    ScratchDir dir;
    const std::string jdx = dir.file("10.JDX"), txt = dir.file("10.TXT");
    writeFile(jdx, spectrumOf(5));
    // Named after processes that cannot be running.
    const std::vector<std::string> stale = {".10.TXT.tmp4000000001-0-0", ".10.TXT.tmp4000000003-12-1"};
    const std::vector<std::string> others = {
        ".tableau_valeurs.CSV.tmp4000000005-3-1", // another file's, of a killed writer
        ".thesis.docx.tmp4000000007-0-0",
        ".10.TXT.bak.tmp4000000001-0-0",
        ".x10.TXT.tmp4000000001-0-0",
        ".10.TXT.tmp" + std::to_string(currentProcessId()) + "-0-0", // of a running process
        ".10.TXT.tmp",                                               // names that only look alike
        "10.TXT.tmp4000000001-0-0",
        ".10.TXT.tmp4000000001-0",
        ".10.TXT.tmp4000000001-0-0-0",
        ".10.TXT.tmp4000000001-0-0.bak",
        ".10.TXT.tmp99999999999999999999999-0-0",
    };
    for (const std::string& name : stale)
        writeFile(dir.file(name), "half a spectrum");
    for (const std::string& name : others)
        writeFile(dir.file(name), "somebody else's");
    // One that a running writer holds.
    const std::string held = dir.file(".10.TXT.tmp4000000009-1-0");
    writeFile(held, "being written");
    {
        const HeldFile holder(held);
        CHECK(holder.held());
        CHECK_EQ(runProgram(JDX2TXT_PATH, {jdx, txt}, dir.file("out"), dir.file("err")), 0);
        CHECK_EQ(readFile(txt),
                 std::string("4400;0\n3412.5;0.7919\n2425;1.5838\n1437.5;0.3757\n450;1.1676\n"));
        for (const std::string& name : stale)
            CHECK(!exists(dir.file(name)));
        for (const std::string& name : others)
            CHECK_EQ(readFile(dir.file(name)), std::string("somebody else's"));
        CHECK_EQ(readFile(held), std::string("being written"));
    }
    // Untouched by the sweep, not merely waiting to be deleted when its writer lets go; another
    // file's sweep leaves it too.
    CHECK_EQ(readFile(held), std::string("being written"));
    platform::sweepStaleTemporaryFiles(dir.file("tableau_valeurs.CSV"));
    CHECK_EQ(readFile(held), std::string("being written"));
    CHECK(!exists(dir.file(".tableau_valeurs.CSV.tmp4000000005-3-1")));
    platform::sweepStaleTemporaryFiles(txt);
    CHECK(!exists(held));
    std::vector<std::string> left = {"10.JDX", "10.TXT", "err", "out"};
    for (const std::string& name : others)
        if (name.compare(0, 20, ".tableau_valeurs.CSV") != 0)
            left.push_back(name);
    std::sort(left.begin(), left.end());
    CHECK_EQ(sortedFolder(dir.path()), left);
}

#ifdef _WIN32
// A spreadsheet holds the file it shows and lets nobody replace it: a moment is waited out, a
// longer hold is reported and leaves the old file.
TEST_CASE(anOldFileHeldByAnotherProgramIsReportedInUseAndKept)
{
    ScratchDir dir;
    const std::string path = dir.file("10.TXT");
    writeFile(path, "old\n");
    {
        const HeldFile spreadsheet(path);
        CHECK(spreadsheet.held());
        Failure why = Failure::None;
        CHECK(!replace(path, "new\n", &why));
        CHECK_EQ(why, Failure::InUse);
        CHECK_EQ(readFile(path), std::string("old\n"));
    }
    CHECK(temporaryFiles(dir.path()).empty());

    auto spreadsheet = std::make_unique<HeldFile>(path);
    std::thread closer([&spreadsheet] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        spreadsheet.reset();
    });
    CHECK(replace(path, "new\n"));
    closer.join();
    CHECK_EQ(readFile(path), std::string("new\n"));
    CHECK_EQ(listFolder(dir.path()), std::vector<std::string>{"10.TXT"});
}
#endif

TEST_CASE(aConverterKilledWhileWritingLeavesTheOldTextAndNothingAfterTheNextConversion)
{
    ScratchDir dir;
    const std::string jdx = dir.file("big.jdx"), txt = dir.file("big.txt"), ref = dir.file("ref.txt");
    writeFile(jdx, spectrumOf(400000));
    CHECK_EQ(AsciiExport(jdx.c_str(), ref.c_str(), ";"), 0);
    const std::string text = readFile(ref);
    [[maybe_unused]] int caughtWriting = 0;
    for (int round = 0; round < 4; ++round) {
        // A new file each round: the FAT driver of the FAT run loses track of its disk's clusters
        // when files are cut short and written again.
        std::filesystem::remove(fsPath(txt));
        writeFile(txt, "an older text\n");
        // What earlier rounds left, until a converter of another process sweeps it.
        const std::vector<std::string> left = temporaryFiles(dir.path());
        const auto writing = [&] {
            for (const std::string& name : temporaryFiles(dir.path()))
                if (std::find(left.begin(), left.end(), name) == left.end())
                    return true;
            return false;
        };
        Child converter(JDX2TXT_PATH, {jdx, txt});
        CHECK(converter.started());
        // Killed as soon as its temporary file shows, where the system names it while it is written.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (converter.running() && !writing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        converter.kill();
        caughtWriting += writing();
        const std::string now = readFile(txt);
        CHECK(now == "an older text\n" || now == text);
    }
#ifdef _WIN32
    CHECK(caughtWriting > 0); // otherwise none was killed in the middle of its write
#endif
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    CHECK(readFile(txt) == text);
    CHECK_EQ(sortedFolder(dir.path()), (std::vector<std::string>{"big.jdx", "big.txt", "ref.txt"}));
}

TEST_CASE(temporaryNames)
{
    CHECK(platform::isTemporaryName(".0.TXT.tmp123-0-0"));
    CHECK(platform::isTemporaryName(".tableau_valeurs.CSV.tmp1-22-333"));
    CHECK(platform::isTemporaryName(".Łódź.txt.tmp4-5-6"));
    CHECK(!platform::isTemporaryName(".0.TXT.tmp123-0"));
    CHECK(!platform::isTemporaryName("0.TXT.tmp123-0-0"));
    CHECK(!platform::isTemporaryName(".tmp1-2-3"));
    CHECK(!platform::isTemporaryName(".0.TXT.tmp1-2-x"));

    // Those of one file, and the process each names.
    std::uint64_t process = 0;
    CHECK(platform::temporaryNameProcess(".0.TXT.tmp123-0-0", "0.TXT", &process));
    CHECK_EQ(process, std::uint64_t(123));
    CHECK(platform::temporaryNameProcess(".a.tmp1-2-3.tmp4-5-6", "a.tmp1-2-3", &process));
    CHECK_EQ(process, std::uint64_t(4));
    CHECK(!platform::temporaryNameProcess(".a.tmp1-2-3.tmp4-5-6", "a", &process));
    CHECK(!platform::temporaryNameProcess(".0.TXT.tmp123-0-0", "0.TX", &process));
    CHECK(!platform::temporaryNameProcess(".0.TXT.tmp123-0-0", "", &process));
    CHECK(!platform::temporaryNameProcess(".0.TXT.tmp-0-0", "0.TXT", &process));
}
