// SPDX-License-Identifier: GPL-3.0-or-later
/* Test-only, loaded with LD_PRELOAD into wine when a Windows build's COM port is mapped to a Linux
   pseudo-terminal (scripts/test-windows). Wine's serial driver watches the port's modem lines
   (TIOCMGET) and the driver's interrupt counters (TIOCGICOUNT) to report the port's events; a
   pseudo-terminal has neither, and wine then cancels every wait for received bytes. On a
   pseudo-terminal this answers as a connected cable and a UART would: carrier, DSR and CTS on;
   setting the lines succeeds; and the count of received bytes grows by the bytes waiting to be
   read each time it is asked, so that waiting bytes always raise the "received" event. Every other
   request, and every other device, goes to the system unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <linux/serial.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

static int isPseudoTerminal(int fd)
{
    char link[64], target[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return strncmp(target, "/dev/pts/", 9) == 0;
}

int ioctl(int fd, unsigned long request, ...)
{
    static int (*system_ioctl)(int, unsigned long, ...);
    static unsigned long received;
    if (!system_ioctl)
        system_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int result = system_ioctl(fd, request, argument);
    if (result >= 0 || errno != ENOTTY || !isPseudoTerminal(fd))
        return result;
    switch (request) {
    case TIOCMGET:
        *(int*)argument = TIOCM_CD | TIOCM_DSR | TIOCM_CTS | TIOCM_RTS | TIOCM_DTR;
        return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        return 0;
    case TIOCGICOUNT: {
        int waiting = 0;
        if (system_ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0)
            received += (unsigned long)waiting;
        struct serial_icounter_struct* counters = argument;
        memset(counters, 0, sizeof *counters);
        counters->rx = (int)received;
        return 0;
    }
    default:
        errno = ENOTTY;
        return result;
    }
}
