#pragma once

#include <QByteArray>
#include <QEvent>
#include <QString>

// Pure pieces of the serial reception, kept apart from the window so that tests can call them.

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
// 16 Mio reçus sans ##END=" (a capacity that is not a whole number of MiB in bytes).
QString receptionOverflowMessage(int capacity = ReceptionCapacity);

// Turns the bytes of one read into text, one character per byte (Latin-1). NUL bytes are dropped
// and the bytes after them kept: a stray NUL on the line must not cost the rest of the read.
QString decodeSerialChunk(const QByteArray& bytes);

// Appends chunk to buffer and tells whether an end label now completes in it. The search starts
// just before the new chunk, so a label split between two reads is found, while a label that
// was already complete before the chunk is not found again.
bool appendChunkAndFindEnd(QString& buffer, const QString& chunk);

// What one read step's chunk did to the reception.
enum class ReceptionStep {
    Continue, // appended, no end label yet
    EndFound, // an end label completed in the buffer
    Overflow, // the buffer is full and holds no end label: the reception must stop
};

// appendChunkAndFindEnd within a capacity: what does not fit is dropped. Overflow once a chunk
// does not fit whole while the buffer holds no end label; when it holds one the rest is only
// dropped (Continue).
ReceptionStep appendChunkWithinCapacity(QString& buffer, const QString& chunk,
                                        int capacity = ReceptionCapacity);
