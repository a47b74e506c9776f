// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A real pseudo-terminal pair standing in for the cable: the program opens the slave side by
// name, a test or the screenshot tool plays the instrument on the master side.
class PtyLink
{
  public:
    PtyLink();
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    bool isOpen() const { return master >= 0; }
    QString deviceName() const { return name; }

    // Writes all bytes to the line; while the line is full, events are processed so that the
    // program can read.
    bool send(const QByteArray& bytes);
    // Closes the master side: for the program, the cable has been pulled.
    void pullCable();

  private:
    int master = -1;
    int slave = -1;
    QString name;
};
