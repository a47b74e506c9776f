// Replacing files on POSIX systems: what a writer does with links, devices, pipes and folders at
// its path, a full disk, and the temporary files of writers that were killed.

#include "check.h"
#include "jcamp/asciiexport.h"
#include "jcamp/platform.h"
#include "smalldisk.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

using namespace testutil;
using platform::Failure;
using platform::FileWriter;

namespace
{

bool replace(const std::string& path, const std::string& content, Failure* why = nullptr,
             FileWriter::Devices devices = FileWriter::Devices::Refuse)
{
    return platform::replaceFile(path, content.data(), content.size(), why, devices);
}

std::vector<std::string> temporaryFiles(const std::string& dir)
{
    std::vector<std::string> names;
    for (const std::string& name : listFolder(dir))
        if (platform::isTemporaryName(name))
            names.push_back(name);
    return names;
}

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

std::string spectrumOf(std::size_t points)
{
    std::vector<long> y(points);
    for (std::size_t i = 0; i < points; ++i)
        y[i] = static_cast<long>((i * 7919) % 20000);
    return encodeJcamp(y, 4400, 450, 0.0001, JdxForm::DifDup, "spectre");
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
    for (const FileWriter::Devices devices :
         {FileWriter::Devices::Refuse, FileWriter::Devices::WriteInPlace}) {
        ScratchDir dir;
        writeFile(dir.file("outside.txt"), "outside\n");
        ::symlink(dir.file("outside.txt").c_str(), dir.file("link.txt").c_str());
        ::symlink(dir.file("nowhere").c_str(), dir.file("dangling.txt").c_str());
        CHECK(replace(dir.file("link.txt"), "new\n", nullptr, devices));
        CHECK(replace(dir.file("dangling.txt"), "new\n", nullptr, devices));
        CHECK_EQ(readFile(dir.file("outside.txt")), std::string("outside\n"));
        CHECK_EQ(typeOf(dir.file("link.txt")), static_cast<mode_t>(S_IFREG));
        CHECK_EQ(readFile(dir.file("link.txt")), std::string("new\n"));
        CHECK_EQ(readFile(dir.file("dangling.txt")), std::string("new\n"));
        CHECK(!exists(dir.file("nowhere")));
    }
}

TEST_CASE(aFolderIsNeverReplaced)
{
    ScratchDir dir;
    ::mkdir(dir.file("taken").c_str(), 0755);
    Failure why = Failure::None;
    CHECK(!replace(dir.file("taken"), "x", &why, FileWriter::Devices::WriteInPlace));
    CHECK_EQ(why, Failure::IsFolder);
    CHECK_EQ(typeOf(dir.file("taken")), static_cast<mode_t>(S_IFDIR));
    CHECK(!replace(dir.file("no/such/folder.txt"), "x", &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK(temporaryFiles(dir.path()).empty());
}

TEST_CASE(aPipeIsWrittenInPlaceOnlyWhileSomebodyReadsIt)
{
    ScratchDir dir;
    const std::string fifo = dir.file("pipe.txt");
    CHECK(::mkfifo(fifo.c_str(), 0644) == 0);

    // Nobody reads it: refused at once instead of waiting forever.
    Failure why = Failure::None;
    CHECK(!replace(fifo, "x", &why, FileWriter::Devices::WriteInPlace));
    CHECK_EQ(why, Failure::NoReader);
    CHECK(!replace(fifo, "x", &why, FileWriter::Devices::Refuse));
    CHECK_EQ(why, Failure::NotAFile);

    // With a reader the text goes down the pipe, and the pipe stays a pipe.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    CHECK(reader >= 0);
    CHECK(replace(fifo, "through the pipe\n", nullptr, FileWriter::Devices::WriteInPlace));
    char buffer[64] = {};
    CHECK_EQ(::read(reader, buffer, sizeof buffer), static_cast<ssize_t>(17));
    CHECK_EQ(std::string(buffer), std::string("through the pipe\n"));
    ::close(reader);
    CHECK_EQ(typeOf(fifo), static_cast<mode_t>(S_IFIFO));
    CHECK(temporaryFiles(dir.path()).empty());
}

TEST_CASE(aDeviceIsWrittenInPlaceNeverReplaced)
{
    // A copy of the null device where we may make one, the system's own otherwise.
    ScratchDir dir;
    std::string device = dir.file("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        device = "/dev/null";
    CHECK(replace(device, "gone\n", nullptr, FileWriter::Devices::WriteInPlace));
    CHECK_EQ(typeOf(device), static_cast<mode_t>(S_IFCHR));
    Failure why = Failure::None;
    CHECK(!replace(device, "gone\n", &why, FileWriter::Devices::Refuse));
    CHECK_EQ(why, Failure::NotAFile);
    CHECK_EQ(typeOf(device), static_cast<mode_t>(S_IFCHR));
    // A link to the device, as /dev/stdout is: written through in place, replaced otherwise.
    ::symlink(device.c_str(), dir.file("out").c_str());
    CHECK(replace(dir.file("out"), "gone\n", nullptr, FileWriter::Devices::WriteInPlace));
    CHECK_EQ(typeOf(dir.file("out")), static_cast<mode_t>(S_IFLNK));
    CHECK(replace(dir.file("out"), "kept\n", nullptr, FileWriter::Devices::Refuse));
    CHECK_EQ(typeOf(dir.file("out")), static_cast<mode_t>(S_IFREG));
    CHECK_EQ(typeOf(device), static_cast<mode_t>(S_IFCHR));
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
    CHECK_EQ(std::string(platform::failureText(Failure::AccessDenied)), std::string("accès refusé"));
    CHECK_EQ(std::string(platform::failureText(Failure::DiskFull)), std::string("disque plein"));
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

TEST_CASE(aMoveNeverReplacesAndMovesALinkAsALink)
{
    ScratchDir dir;
    writeFile(dir.file("a.JDX"), "a\n");
    writeFile(dir.file("taken.JDX"), "taken\n");
    writeFile(dir.file("outside.JDX"), "outside\n");
    ::symlink(dir.file("outside.JDX").c_str(), dir.file("link.JDX").c_str());
    ::symlink(dir.file("nowhere").c_str(), dir.file("dangling.JDX").c_str());

    CHECK(platform::moveWithoutReplacing(dir.file("a.JDX"), dir.file("b.JDX")));
    CHECK(!exists(dir.file("a.JDX")));
    CHECK_EQ(readFile(dir.file("b.JDX")), std::string("a\n"));

    Failure why = Failure::None;
    CHECK(!platform::moveWithoutReplacing(dir.file("b.JDX"), dir.file("taken.JDX"), &why));
    CHECK_EQ(why, Failure::Exists);
    CHECK_EQ(readFile(dir.file("b.JDX")), std::string("a\n"));
    CHECK_EQ(readFile(dir.file("taken.JDX")), std::string("taken\n"));

    for (const char* link : {"link.JDX", "dangling.JDX"}) {
        const std::string moved = dir.file(std::string("moved-") + link);
        CHECK(platform::moveWithoutReplacing(dir.file(link), moved));
        CHECK_EQ(typeOf(moved), static_cast<mode_t>(S_IFLNK));
        CHECK_EQ(typeOf(dir.file(link)), static_cast<mode_t>(0));
    }
    CHECK_EQ(readFile(dir.file("moved-link.JDX")), std::string("outside\n"));
    CHECK_EQ(readFile(dir.file("outside.JDX")), std::string("outside\n"));

    CHECK(!platform::moveWithoutReplacing(dir.file("a.JDX"), dir.file("c.JDX"), &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK(!platform::moveWithoutReplacing(dir.file("b.JDX"), dir.file("no/such/folder.JDX"), &why));
    CHECK_EQ(why, Failure::NotFound);
    CHECK_EQ(readFile(dir.file("b.JDX")), std::string("a\n"));

    // The backup folder: made once, found again, refused where a file has its name.
    CHECK(platform::makeFolder(dir.file("kept")));
    CHECK(platform::makeFolder(dir.file("kept")));
    CHECK_EQ(typeOf(dir.file("kept")), static_cast<mode_t>(S_IFDIR));
    CHECK(!platform::makeFolder(dir.file("taken.JDX"), &why));
    CHECK_EQ(why, Failure::Exists);
    CHECK(!platform::makeFolder(dir.file("no/such"), &why));
    CHECK_EQ(why, Failure::NotFound);
}

TEST_CASE(staleTemporaryFilesGoWithTheNextWriterButHeldOnesStay)
{
    ScratchDir dir;
    // What killed writers left: one for this file, one for another file of the folder.
    const std::string stale1 = dir.file(".10.TXT.tmp4242-0-0");
    const std::string stale2 = dir.file(".tableau_valeurs.CSV.tmp77-3-1");
    writeFile(stale1, "half a spectrum");
    writeFile(stale2, "half a table");
    // One held by a writer that is still running.
    const std::string held = dir.file(".A.TXT.tmp99-1-0");
    writeFile(held, "being written");
    const int holder = ::open(held.c_str(), O_RDONLY);
    CHECK(::flock(holder, LOCK_EX) == 0);
    // Names that only look alike stay too.
    writeFile(dir.file(".10.TXT.tmp"), "x");
    writeFile(dir.file("10.TXT.tmp1-2-3"), "x");

    CHECK(replace(dir.file("10.TXT"), "new\n"));
    CHECK(!exists(stale1));
    CHECK(!exists(stale2));
    CHECK(exists(held));
    CHECK(exists(dir.file(".10.TXT.tmp")));
    CHECK(exists(dir.file("10.TXT.tmp1-2-3")));
    ::close(holder);
    platform::sweepStaleTemporaryFiles(dir.file("any"));
    CHECK(!exists(held));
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

TEST_CASE(temporaryNames)
{
    CHECK(platform::isTemporaryName(".0.TXT.tmp123-0-0"));
    CHECK(platform::isTemporaryName(".tableau_valeurs.CSV.tmp1-22-333"));
    CHECK(!platform::isTemporaryName(".0.TXT.tmp123-0"));
    CHECK(!platform::isTemporaryName("0.TXT.tmp123-0-0"));
    CHECK(!platform::isTemporaryName(".tmp1-2-3"));
    CHECK(!platform::isTemporaryName(".0.TXT.tmp1-2-x"));
}
