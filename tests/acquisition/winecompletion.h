// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test-only, for the Windows build run under wine. QSerialPort waits for the port's events with
// NtDeviceIoControlFile(IOCTL_SERIAL_WAIT_ON_MASK) and a completion routine, run by Windows once
// an event comes; wine's serial driver signals the completion but never queues that routine, so
// QSerialPort never learns that bytes came. Installed before the first port is opened, this hands
// QSerialPort a NtDeviceIoControlFile that waits for the completion itself and queues the routine
// to the thread that asked, as Windows does. False when it could not be installed.
bool completeSerialWaitsForWine();
