// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

// Which device the start button opens for the port the program calls "COM1", and what to tell the
// user when it cannot be opened. The choice, first found wins:
//   1. the --port option of this run (a device path on Linux, COMn on Windows), which the program
//      also remembers for the runs after it;
//   2. the environment variable KORVAL_IR_SERIAL_DEVICE;
//   3. the port remembered in the user's settings (organisation "KORVAL", application
//      "KORVAL_IR", key "serial/port"), so that a menu entry or a Windows shortcut needs nothing
//      else;
//   4. the port set for every account of the computer: the same key in the system-wide settings,
//      HKEY_LOCAL_MACHINE\Software\KORVAL\KORVAL_IR on Windows, elsewhere KORVAL/KORVAL_IR.conf in
//      the first folder of XDG_CONFIG_DIRS that has it (/etc/xdg when the variable is not set);
//   5. the platform's first serial port: COM1 on Windows, /dev/ttyS0 elsewhere.

// The pure rule: each argument empty when not given.
QString choosePort(const QString& option, const QString& environment, const QString& remembered,
                   const QString& machine);

// The platform's first serial port.
QString defaultPortName();

// The port remembered in the user's settings (empty when none), and remembering one there.
QString rememberedPort();
void rememberPort(const QString& name);

// The port set for the whole computer (empty when none). The program only reads it: the Windows
// installer or a technician writes it.
QString machinePort();

// The --port option of this run, which main() hands over; empty when not given.
void setPortOption(const QString& name);
QString portOption();

// The device the start button opens now, by the rule above.
QString serialDeviceName();

// The ports the system sees, as portListingLines shows them, then the port the start button
// opens now. For KORVAL_IR --list-ports.
QStringList serialPortListing();

// The lines a listing shows for the given ports, a header line first, or one line saying there
// is none. A port that reports nothing about itself (no description, no maker, no USB
// identifiers: a built-in port, or a device file with nothing behind it) is marked as such.
struct ListedPort {
    QString name; // the name --port takes: COMn on Windows, the device's path elsewhere
    QString description;
    QString manufacturer;
    bool identified = false; // whether it reports a device: a description, a maker or USB ids
};
QStringList portListingLines(const QList<ListedPort>& ports);

// Why device could not be opened, from the port's error, in French: "périphérique absent",
// "accès refusé", "utilisé par un autre programme"... errorString is the port's own text, kept
// for errors that have no better words.
QString openFailureReason(const QString& device, QSerialPort::SerialPortError error,
                          const QString& errorString);

// The line under "Erreur de connexion sur le COM1" that names the device really used and the
// reason: "Port utilisé : /dev/ttyUSB7 (périphérique absent)".
QString portUsedLine(const QString& device, const QString& reason);

// The reason a link that was open is gone (cable pulled, adapter removed).
extern const char* const LinkLostReason; // UTF-8

// What to add below those lines when device could not be opened with the port's error: what to
// try (the Linux dialout group, a port used by another program, an absent device). Empty when
// there is nothing useful to say.
QStringList openFailureHints(const QString& device, QSerialPort::SerialPortError error);

// Every red line of a failed opening: "Erreur de connexion sur le COM1", the port used and the
// reason, then the hints.
QStringList openFailureLines(const QString& device, QSerialPort::SerialPortError error,
                             const QString& errorString);

// The hint for a port held by another program (UTF-8).
extern const char* const PortInUseMessage;

// The hint for a Linux user outside the group that owns the serial devices (UTF-8).
extern const char* const DialoutMessage;

// The lock file that keeps device closed (/var/lock/LCK..ttyS0 on Linux) when the program that
// made it no longer runs on this computer, as a program killed outright leaves it; empty when
// there is none or its program still runs. The serial port takes over such a lock of its own user;
// another user's stays until it is removed, or the computer restarts.
QString deadProgramLock(const QString& device);
extern const char* const StaleLockReason; // UTF-8

// Whether the current user lacks read or write rights on an existing device.
bool lacksDeviceRights(const QString& device);

// Whether the port's error means the link is gone (cable pulled, adapter removed, device
// unreadable), as opposed to a refused setting or a harmless condition.
bool isLinkLostError(QSerialPort::SerialPortError error);
