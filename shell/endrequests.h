// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>

// Ends the program cleanly when the system asks it to: SIGTERM (kill, shut-down), SIGHUP (the end
// of the session, a logout) and SIGINT (Ctrl+C in a terminal) on POSIX systems; Ctrl+C, the
// closing of the console, the logoff and the shut-down on Windows. Every window is closed as if
// the user had closed it, so the serial port is released and its lock removed, and the event loop
// ends with a failure status (128 + the signal's number on POSIX systems, as shells report it).
// Nothing is cut short: the request is handled by the event loop, after the step under way (a
// save, a conversion) has finished. A second signal while the first is handled ends the program
// at once, as the system would without this object.
//
// One object at a time, made once the application object exists and before the first window;
// destroying it gives the signals back their previous handling.
class EndRequests : public QObject
{
    Q_OBJECT
  public:
    explicit EndRequests(QObject* parent = nullptr);
    ~EndRequests() override;

  private slots:
    // Closes every window and ends the event loop with the status.
    void end(int status);

  private:
    struct Platform;
    std::unique_ptr<Platform> platform;
};
