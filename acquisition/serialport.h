#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

// Which device the start button opens for the port the program calls "COM1", and what to tell the
// user when it cannot be opened. The choice, first found wins:
//   1. the --port option of this run (a device path on Linux, COMn on Windows), which the program
//      also remembers for the runs after it;
//   2. the environment variable KORVAL_IR_SERIAL_DEVICE;
//   3. the port remembered in the settings (organisation "KORVAL", application "KORVAL_IR",
//      key "serial/port"), so that a menu entry or a Windows shortcut needs nothing else;
//   4. the platform's first serial port: COM1 on Windows, /dev/ttyS0 elsewhere.

// The pure rule: each argument empty when not given.
QString choosePort(const QString& option, const QString& environment, const QString& remembered);

// The platform's first serial port.
QString defaultPortName();

// The port remembered in the settings (empty when none), and remembering one.
QString rememberedPort();
void rememberPort(const QString& name);

// The --port option of this run, which main() hands over; empty when not given.
void setPortOption(const QString& name);
QString portOption();

// The device the start button opens now, by the rule above.
QString serialDeviceName();

// The ports the system sees, one line each: the name to give --port, its description and its
// maker, separated by " | ", or a line saying there is none. For KORVAL_IR --list-ports.
QStringList serialPortListing();

// What to add under "Erreur de connexion sur le COM1" when device could not be opened with the
// port's error: why, and what to try (the Linux dialout group, a port used by another program, an
// adapter with another COM number). Empty when there is nothing useful to say.
QStringList openFailureHints(const QString& device, QSerialPort::SerialPortError error);

// The hint for a Linux user outside the group that owns the serial devices (UTF-8).
extern const char* const DialoutMessage;

// Whether the current user lacks read or write rights on an existing device.
bool lacksDeviceRights(const QString& device);

// Whether the port's error means the link is gone (cable pulled, adapter removed, device
// unreadable), as opposed to a refused setting or a harmless condition.
bool isLinkLostError(QSerialPort::SerialPortError error);
