// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QEvent>
#include <QString>
#include <atomic>
#include <cstdint>

// The serial reception without the window: what came over the line since the start button, kept
// apart so that tests can drive it.

// The event the poll thread posts to the window while a transmission is awaited.
class SerialPollEvent : public QEvent
{
  public:
    static constexpr QEvent::Type PollType = static_cast<QEvent::Type>(QEvent::User + 1);
    SerialPollEvent() : QEvent(PollType) {}
};
static_assert(SerialPollEvent::PollType == 1001, "the poll event is of type 1001");

// The label that ends a transmission of the instrument.
inline const char* const EndLabel = "##END=";

// Largest number of bytes one read step takes from the port.
constexpr int MaxReadBytes = 4096;

// Most characters (bytes of the line) a reception holds, and the most the port buffers: a
// spectrum is a few kilobytes, so a line that sends that much without an end label is not
// sending a spectrum, and memory must not grow with it.
constexpr int ReceptionCapacity = 16 * 1024 * 1024;

// Console texts of the link.
inline const char* const WaitingMessage = "En attente de la transmission des donnees";
inline const char* const ConnectionErrorMessage = "Erreur de connexion sur le COM1";

// The console's line when a reception stops at its capacity: "Réception interrompue : plus de
// 16 Mio reçus sans ##END=" (in bytes for a capacity that is not a whole number of MiB).
QString receptionOverflowMessage(int capacity);

// What one read step did to the reception.
enum class ReceptionStep {
    Continue, // appended, and no end label completed by it
    EndFound, // an end label completed in the buffer (each one that comes)
    Overflow, // the buffer is full and holds no end label: the reception must stop
};

// What came over the line since the start button was last pressed: the received text
// (receptionBuffer), the bytes counted, whether a transmission is awaited (waitingForData), within
// a capacity. It lives on the GUI thread; only waitingForData() is also called from the poll
// thread, without a lock.
class Reception
{
  public:
    explicit Reception(int capacity = ReceptionCapacity) : limit(capacity) {}

    // The start button: nothing received, nothing counted, nothing awaited.
    void restart();
    // The port is open: a transmission is awaited.
    void arm() { waiting = 1; }
    // The port is gone: nothing more is awaited; what came stays.
    void disarm() { waiting = 0; }

    // One read step's bytes, as read from the port: counted, then turned into text one character
    // per byte (Latin-1) and appended to the buffer. NUL bytes are dropped and the bytes after them
    // kept: a stray NUL on the line must not cost the rest of the read. What does not fit in the
    // capacity is dropped.
    // EndFound when an end label completes in the buffer: the search starts just before the new
    // bytes, so a label split between two reads is found, and one complete before them is not
    // found again. Nothing is awaited any more after it, nor after an Overflow: the bytes did not
    // fit whole while the buffer holds no end label.
    ReceptionStep take(const QByteArray& bytes);

    const QString& receptionBuffer() const { return buffer; }
    bool waitingForData() const { return waiting.load() != 0; }
    // Whether an end label has come since the start button.
    bool ended() const { return endFound; }
    // Bytes read from the port since the start button, NUL bytes and dropped ones included.
    std::int64_t receivedByteCount() const { return byteCount; }
    int capacity() const { return limit; }

    // The status bar's text: "Réception en cours : N octets reçus" while the end label is awaited;
    // once it has come, "Spectre reçu : N octets, NPOINTS = P", or "Spectre reçu : N octets, NPOINTS
    // absent" when the text gives no point count.
    QString statusText() const;
    // The console's line when the capacity stopped the reception.
    QString overflowMessage() const { return receptionOverflowMessage(limit); }

  private:
    QString buffer;
    // 0 or 1; read by the poll thread.
    std::atomic<int> waiting{0};
    bool endFound = false;
    std::int64_t byteCount = 0;
    int limit;
};
