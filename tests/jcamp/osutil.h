// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the reader's tests need from the system beyond std::filesystem: running a program with its
// output in files, a program killed while it works, and a file held as a running writer holds its
// temporary file. Paths and arguments are UTF-8.

#include <cstdint>
#include <string>
#include <vector>

namespace testutil
{

// Runs program with args, its standard input empty and its standard output and error written to
// the files outPath and errPath, and waits for it. Its exit status; -1 when it could not start or
// did not exit by itself.
int runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath);

// A program running in the background, its output discarded; killed at the latest when this goes.
class Child
{
  public:
    Child(const std::string& program, const std::vector<std::string>& args);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return started_; }
    // Whether it has not ended yet.
    bool running();
    // Kills it at once, wherever it is, and waits until it is gone.
    void kill();

  private:
    std::intptr_t handle = -1; // a process id, or a Windows process handle, until it is waited for
    bool started_ = false;
};

// Holds a file the way a running writer holds its temporary file (a lock on POSIX systems, an open
// handle that does not share deletion on Windows), until this goes.
class HeldFile
{
  public:
    explicit HeldFile(const std::string& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle != -1; }

  private:
    std::intptr_t handle = -1;
};

// This process's id, as the temporary files' names hold it.
unsigned long currentProcessId();

} // namespace testutil
