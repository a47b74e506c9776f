// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing files on POSIX systems: what a writer does with links, devices and pipes at its path,
// permissions, a read-only folder, a full disk, and writers killed in the middle of a conversion.

#include "check.h"
#include "jcamp/asciiexport.h"
#include "jcamp/platform.h"
#include "smalldisk.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"
#include "writertests.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testutil;
using platform::Failure;

namespace
{

mode_t typeOf(const std::string& path)
{
    struct stat st = {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & S_IFMT;
}

std::string file(const SmallDisk& disk, const std::string& name)
{
    return disk.path() + "/" + name;
}

} // namespace

TEST_CASE(aRegularFileIsReplacedWholeAndKeepsItsPermissions)
{
    ScratchDir dir;
    const std::string path = dir.file("out.txt");
    CHECK(replace(path, "first\n"));
    CHECK_EQ(readFile(path), std::string("first\n"));
    ::chmod(path.c_str(), 0604);
    CHECK(replace(path, "second\n"));
    CHECK_EQ(readFile(path), std::string("second\n"));
    struct stat st;
    CHECK(::stat(path.c_str(), &st) == 0);
    CHECK_EQ(st.st_mode & 07777, 0604u);
    CHECK_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST_CASE(aLinkIsReplacedNeverWrittenThrough)
{
    ScratchDir dir;
    writeFile(dir.file("outside.txt"), "outside\n");
    ::symlink(dir.file("outside.txt").c_str(), dir.file("link.txt").c_str());
    ::symlink(dir.file("nowhere").c_str(), dir.file("dangling.txt").c_str());
    CHECK(replace(dir.file("link.txt"), "new\n"));
    CHECK(replace(dir.file("dangling.txt"), "new\n"));
    CHECK_EQ(readFile(dir.file("outside.txt")), std::string("outside\n"));
    CHECK_EQ(typeOf(dir.file("link.txt")), static_cast<mode_t>(S_IFREG));
    CHECK_EQ(readFile(dir.file("link.txt")), std::string("new\n"));
    CHECK_EQ(readFile(dir.file("dangling.txt")), std::string("new\n"));
    CHECK(!exists(dir.file("nowhere")));
}

TEST_CASE(aMoveTakesALinkAsALink)
{
    ScratchDir dir;
    writeFile(dir.file("outside.JDX"), "outside\n");
    ::symlink(dir.file("outside.JDX").c_str(), dir.file("link.JDX").c_str());
    ::symlink(dir.file("nowhere").c_str(), dir.file("dangling.JDX").c_str());
    for (const char* link : {"link.JDX", "dangling.JDX"}) {
        const std::string moved = dir.file(std::string("moved-") + link);
        CHECK(platform::moveWithoutReplacing(dir.file(link), moved));
        CHECK_EQ(typeOf(moved), static_cast<mode_t>(S_IFLNK));
        CHECK_EQ(typeOf(dir.file(link)), static_cast<mode_t>(0));
    }
    CHECK_EQ(readFile(dir.file("moved-link.JDX")), std::string("outside\n"));
    CHECK_EQ(readFile(dir.file("outside.JDX")), std::string("outside\n"));
}

TEST_CASE(aPipeIsWrittenInPlaceOnlyWhileSomebodyReadsIt)
{
    ScratchDir dir;
    const std::string fifo = dir.file("pipe.txt");
    CHECK(::mkfifo(fifo.c_str(), 0644) == 0);
    CHECK(platform::isSpecialFile(fifo));

    // Nobody reads it: refused at once instead of waiting forever. A writer of real files refuses it.
    Failure why = Failure::None;
    CHECK(!platform::writeInPlace(fifo, "x", 1, &why));
    CHECK_EQ(why, Failure::NoReader);
    CHECK(!replace(fifo, "x", &why));
    CHECK_EQ(why, Failure::NotAFile);

    // With a reader the text goes down the pipe, and the pipe stays a pipe.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    CHECK(reader >= 0);
    CHECK(platform::writeInPlace(fifo, "through the pipe\n", 17));
    char buffer[64] = {};
    CHECK_EQ(::read(reader, buffer, sizeof buffer), static_cast<ssize_t>(17));
    CHECK_EQ(std::string(buffer), std::string("through the pipe\n"));
    ::close(reader);
    CHECK_EQ(typeOf(fifo), static_cast<mode_t>(S_IFIFO));
    CHECK(temporaryFiles(dir.path()).empty());
}

// AsciiExport writes the text into a device or a pipe it is given, as a file opened for writing
// takes it; the programs' own conversion, the writer of real files, refuses it.
TEST_CASE(aDeviceIsWrittenInPlaceNeverReplaced)
{
    // A copy of the null device where we may make one, the system's own otherwise.
    ScratchDir dir;
    std::string device = dir.file("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        device = "/dev/null";
    const std::string jdx = dir.file("in.jdx");
    writeFile(jdx, spectrumOf(5));
    CHECK(platform::isSpecialFile(device));
    CHECK_EQ(AsciiExport(jdx.c_str(), device.c_str(), ";"), 0);
    CHECK_EQ(typeOf(device), static_cast<mode_t>(S_IFCHR));
    JcampConversionDetails details;
    CHECK_EQ(convertJcamp(jdx, device, ";", &details), JCAMP_CANNOT_OPEN_OUTPUT);
    CHECK_EQ(details.outputFailure, Failure::NotAFile);
    Failure why = Failure::None;
    CHECK(!replace(device, "gone\n", &why));
    CHECK_EQ(why, Failure::NotAFile);
    CHECK_EQ(typeOf(device), static_cast<mode_t>(S_IFCHR));

    // A link to the device, as /dev/stdout is: written through in place, replaced by the writer of
    // real files.
    ::symlink(device.c_str(), dir.file("out").c_str());
    CHECK(platform::isSpecialFile(dir.file("out")));
    CHECK_EQ(AsciiExport(jdx.c_str(), dir.file("out").c_str(), ";"), 0);
    CHECK_EQ(typeOf(dir.file("out")), static_cast<mode_t>(S_IFLNK));
    CHECK(replace(dir.file("out"), "kept\n"));
    CHECK_EQ(typeOf(dir.file("out")), static_cast<mode_t>(S_IFREG));
    CHECK_EQ(typeOf(device), static_cast<mode_t>(S_IFCHR));

    // Writing in place never writes into a file, a folder or a missing name.
    CHECK(!platform::isSpecialFile(dir.file("out")));
    CHECK(!platform::writeInPlace(dir.file("out"), "gone\n", 5, &why));
    CHECK_EQ(why, Failure::NotAFile);
    CHECK_EQ(readFile(dir.file("out")), std::string("kept\n"));
    CHECK(!platform::writeInPlace(dir.path(), "gone\n", 5, &why));
    CHECK_EQ(why, Failure::NotAFile);
    CHECK(!platform::writeInPlace(dir.file("missing"), "gone\n", 5, &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK(!exists(dir.file("missing")));
}

TEST_CASE(aFailureToCreateTheTemporaryFileSaysWhy)
{
    ScratchDir dir;
    writeFile(dir.file("old.txt"), "old\n");
    ::chmod(dir.path().c_str(), 0555);
    Failure why = Failure::None;
    // Root writes into a read-only folder all the same: then there is nothing to see here.
    if (!replace(dir.file("old.txt"), "new\n", &why)) {
        CHECK_EQ(why, Failure::AccessDenied);
        CHECK_EQ(readFile(dir.file("old.txt")), std::string("old\n"));
    }
    ::chmod(dir.path().c_str(), 0755);
}

TEST_CASE(aFullDiskLeavesTheOldFileWhole)
{
    ScratchDir dir;
    SmallDisk disk(dir.file("disk"), "256k");
    if (!disk.valid()) {
        std::printf("aFullDiskLeavesTheOldFileWhole: skipped, mounting a small disk needs root\n");
        return;
    }
    const std::string path = file(disk, "20.TXT");
    CHECK(replace(path, "the good spectrum\n"));
    disk.fill();
    // Small enough for a write buffer: the failure shows only when the content goes to disk.
    for (const std::size_t size : {std::size_t(100), std::size_t(300000)}) {
        Failure why = Failure::None;
        CHECK(!replace(path, std::string(size, 'y'), &why));
        CHECK_EQ(why, Failure::DiskFull);
        CHECK_EQ(readFile(path), std::string("the good spectrum\n"));
    }
    CHECK(temporaryFiles(disk.path()).empty());

    // The whole conversion: status 3, the reason, and the old text file as it was.
    disk.empty();
    const std::string jdx = file(disk, "20.JDX");
    writeFile(jdx, spectrumOf(20000));
    disk.fill();
    JcampConversionDetails details;
    CHECK_EQ(convertJcamp(jdx, path, ";", &details), JCAMP_CANNOT_OPEN_OUTPUT);
    CHECK_EQ(details.outputFailure, Failure::DiskFull);
    CHECK_EQ(readFile(path), std::string("the good spectrum\n"));
    CHECK(temporaryFiles(disk.path()).empty());
}

TEST_CASE(killedConversionsLeaveNothingAfterTheNextOne)
{
    ScratchDir dir;
    const std::string jdx = dir.file("big.jdx"), txt = dir.file("big.txt");
    writeFile(jdx, spectrumOf(400000));
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;)
                (void)AsciiExport(jdx.c_str(), txt.c_str(), ";");
        }
        // Killed at different moments of its conversions.
        ::usleep(static_cast<useconds_t>(20000 + 37000 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    CHECK(temporaryFiles(dir.path()).empty());
    std::vector<std::string> names = listFolder(dir.path());
    std::sort(names.begin(), names.end());
    CHECK_EQ(names, (std::vector<std::string>{"big.jdx", "big.txt"}));
}

// What only POSIX systems show of a sweep: another user's stale temporary files, a process of
// another user that runs (the first process, always there), links and folders under such names,
// and the device folder, where no sweep ever goes.
TEST_CASE(aSweepLeavesOtherUsersFilesRunningProcessesAndTheDeviceFolder)
{
    ScratchDir dir;
    const std::string path = dir.file("10.TXT");
    ::chmod(dir.path().c_str(), 0777);
    writeFile(dir.file(".10.TXT.tmp1-0-0"), "the first process's");
    writeFile(dir.file("elsewhere"), "pointed at");
    ::symlink(dir.file("elsewhere").c_str(), dir.file(".10.TXT.tmp4000000001-0-0").c_str());
    ::mkdir(dir.file(".10.TXT.tmp4000000002-0-0").c_str(), 0755);
    writeFile(dir.file(".10.TXT.tmp4000000003-0-0"), "another user's");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        CHECK(::chown(dir.file(".10.TXT.tmp4000000003-0-0").c_str(), 65534, 65534) == 0);
    else
        std::printf("aSweepLeavesOtherUsersFilesRunningProcessesAndTheDeviceFolder: the file of another "
                    "user is made only as root\n");
    writeFile(dir.file(".10.TXT.tmp4000000004-0-0"), "stale");
    CHECK(replace(path, "new\n"));
    CHECK(!exists(dir.file(".10.TXT.tmp4000000004-0-0")));
    CHECK_EQ(readFile(dir.file(".10.TXT.tmp1-0-0")), std::string("the first process's"));
    CHECK_EQ(typeOf(dir.file(".10.TXT.tmp4000000001-0-0")), static_cast<mode_t>(S_IFLNK));
    CHECK_EQ(readFile(dir.file("elsewhere")), std::string("pointed at"));
    CHECK_EQ(typeOf(dir.file(".10.TXT.tmp4000000002-0-0")), static_cast<mode_t>(S_IFDIR));
    if (asRoot) {
        // Root may delete anything: the owner alone keeps it. The writer that runs as that user
        // takes it.
        CHECK_EQ(readFile(dir.file(".10.TXT.tmp4000000003-0-0")), std::string("another user's"));
        const pid_t child = ::fork();
        if (child == 0) {
            const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && replace(path, "nobody's\n");
            ::_exit(ok ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        CHECK(!exists(dir.file(".10.TXT.tmp4000000003-0-0")));
        CHECK_EQ(readFile(path), std::string("nobody's\n"));

        // Never in /dev: neither a sweep nor a new file.
        const std::string planted = "/dev/.korval-test.tmp4000000001-0-0";
        writeFile(planted, "x");
        platform::sweepStaleTemporaryFiles("/dev/korval-test");
        CHECK(exists(planted));
        ::unlink(planted.c_str());
        Failure why = Failure::None;
        CHECK(!replace("/dev/korval-test", "x", &why));
        CHECK_EQ(why, Failure::NotAFile);
        CHECK(!exists("/dev/korval-test"));
        ::unlink("/dev/korval-test");
    }
}

namespace
{

// Dates a file back to 2001, so that a rewrite shows in its date as well as in its inode.
void backdate(const std::string& path)
{
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

struct FileIdentity {
    ino_t inode;
    std::int64_t mtimeSeconds;
    mode_t permissions;
};

FileIdentity identityOf(const std::string& path)
{
    struct stat st = {};
    ::lstat(path.c_str(), &st);
    return {st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mode & 07777};
}

} // namespace

TEST_CASE(aTextFileIsKeptWhenItHoldsTheTextAndIsANewFileWithItsPermissionsOtherwise)
{
    ScratchDir dir;
    const std::string jdx = dir.file("in.jdx"), txt = dir.file("out.txt"), ref = dir.file("ref.txt");
    writeFile(jdx, spectrumOf(60000));
    CHECK_EQ(AsciiExport(jdx.c_str(), ref.c_str(), ";"), 0);
    const std::string text = readFile(ref);

    // The same text: the very file stays, date and permissions included.
    writeFile(txt, text);
    ::chmod(txt.c_str(), 0640);
    backdate(txt);
    FileIdentity before = identityOf(txt);
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    FileIdentity after = identityOf(txt);
    CHECK_EQ(after.inode, before.inode);
    CHECK_EQ(after.mtimeSeconds, std::int64_t(1000000000));
    CHECK_EQ(after.permissions, static_cast<mode_t>(0640));

    // Another text: a new file takes the old one's place, with its permissions.
    writeFile(txt, text.substr(0, text.size() / 2));
    ::chmod(txt.c_str(), 0604);
    backdate(txt);
    before = identityOf(txt);
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    after = identityOf(txt);
    CHECK(after.inode != before.inode);
    CHECK(after.mtimeSeconds != std::int64_t(1000000000));
    CHECK_EQ(after.permissions, static_cast<mode_t>(0604));
    CHECK_EQ(readFile(txt), text);

    // A link in the text file's place is replaced by the file, as any other change, even when it
    // leads to the same text.
    ::unlink(txt.c_str());
    CHECK(::symlink(ref.c_str(), txt.c_str()) == 0);
    CHECK_EQ(AsciiExport(jdx.c_str(), txt.c_str(), ";"), 0);
    CHECK_EQ(typeOf(txt), static_cast<mode_t>(S_IFREG));
    CHECK_EQ(readFile(txt), text);
    CHECK_EQ(readFile(ref), text);
    std::vector<std::string> names = listFolder(dir.path());
    std::sort(names.begin(), names.end());
    CHECK_EQ(names, (std::vector<std::string>{"in.jdx", "out.txt", "ref.txt"}));
}
