// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real full disk for the tests: a small tmpfs mounted on a folder, that fill() then fills up.
// Mounting needs root; elsewhere valid() is false and the test says what it skips.

#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class SmallDisk
{
  public:
    // Mounts a tmpfs of the given size ("256k") on path, creating the folder.
    SmallDisk(const std::string& path, const std::string& size) : path_(path)
    {
        ::mkdir(path_.c_str(), 0755);
        mounted = ::geteuid() == 0 &&
                  ::mount("tmpfs", path_.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0777").c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool valid() const { return mounted; }
    const std::string& path() const { return path_; }

    // Takes all the space that is left with a file named ".filler" at the disk's root.
    void fill() const
    {
        const std::string filler = path_ + "/.filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const std::string block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Gives the space back.
    void empty() const { ::unlink((path_ + "/.filler").c_str()); }

  private:
    std::string path_;
    bool mounted = false;
};
