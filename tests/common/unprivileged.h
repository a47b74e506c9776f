// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the code in between as another, unprivileged user when the tests run as root, so that
// file and device rights apply; does nothing otherwise.

#include <QtGlobal>
#include <sys/types.h>
#include <unistd.h>

class AsUnprivilegedUser
{
  public:
    AsUnprivilegedUser()
    {
        if (needed())
            active = ::setegid(NobodyId) == 0 && ::seteuid(NobodyId) == 0;
    }
    ~AsUnprivilegedUser()
    {
        if (active && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot return to the root user");
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    static bool needed() { return ::geteuid() == 0; }
    // Whether the switch took place (false when it was not needed, or refused).
    bool switched() const { return active; }

  private:
    static constexpr uid_t NobodyId = 65534;
    bool active = false;
};
