// SPDX-License-Identifier: GPL-3.0-or-later
// instrument-sim FILE [--rate BYTES_PER_SECOND]
//
// Plays the spectrometer's part of the bench: opens a pseudo-terminal pair, prints the device
// that KORVAL_IR must be pointed at (KORVAL_IR_SERIAL_DEVICE), and each time Enter is pressed
// sends FILE down the line at the pace of a 9600 baud 8N1 link (960 bytes per second), as the
// instrument does when the student starts a transfer. End with Ctrl+D or Ctrl+C.

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

int usage()
{
    std::cerr << "usage: instrument-sim FILE [--rate BYTES_PER_SECOND]\n"
                 "  Sends FILE over a pseudo-terminal each time Enter is pressed (default 960 bytes/s).\n";
    return 2;
}

bool parseRate(const char* text, long& rate)
{
    char* end = nullptr;
    errno = 0;
    rate = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && rate > 0;
}

// Writes all of data to fd, spreading it so that at no moment more than rate bytes per second
// have left since the start.
bool sendPaced(int fd, const std::string& data, long rate)
{
    const auto start = Clock::now();
    std::size_t sent = 0;
    while (sent < data.size()) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::size_t due = static_cast<std::size_t>(seconds * static_cast<double>(rate));
        if (due > data.size())
            due = data.size();
        while (sent < due) {
            const ssize_t n = ::write(fd, data.data() + sent, due - sent);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("instrument-sim: write");
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        if (sent < data.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::tcdrain(fd);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* path = nullptr;
    long rate = 960;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rate" && i + 1 < argc) {
            if (!parseRate(argv[++i], rate))
                return usage();
        } else if (arg.rfind("--rate=", 0) == 0) {
            if (!parseRate(argv[i] + 7, rate))
                return usage();
        } else if (!path && !arg.empty() && arg[0] != '-') {
            path = argv[i];
        } else {
            return usage();
        }
    }
    if (!path)
        return usage();

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "instrument-sim: cannot read " << path << "\n";
        return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("instrument-sim: openpty");
        return 1;
    }
    // A raw line: the bytes reach the program exactly as they are sent, as over a real cable. The
    // slave stays open here so that the line lives on while KORVAL_IR closes and reopens it.
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(slave, TCSANOW, &tio);
    }

    std::cout << "Serial device: " << name << "\n"
              << "Run KORVAL_IR on it, for example:  KORVAL_IR_SERIAL_DEVICE=" << name << " scripts/run\n"
              << "and press \"Démarrage de l'interface PC / Spectromètre\" there before sending.\n"
              << std::flush;

    const double seconds = static_cast<double>(data.size()) / static_cast<double>(rate);
    std::string line;
    for (;;) {
        std::cout << "Press Enter to send " << path << " (" << data.size() << " bytes, about "
                  << static_cast<int>(seconds + 0.5) << " s at " << rate
                  << " bytes/s), Ctrl+D to quit: " << std::flush;
        if (!std::getline(std::cin, line))
            break;
        if (!sendPaced(master, data, rate))
            return 1;
        std::cout << "Sent " << data.size() << " bytes.\n" << std::flush;
    }
    std::cout << "\n";
    ::close(slave);
    ::close(master);
    return 0;
}
