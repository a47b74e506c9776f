#pragma once

#include <QByteArray>
#include <QEvent>
#include <QSerialPort>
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

// Console texts of the link.
inline const char* const WaitingMessage = "En attente de la transmission des donnees";
inline const char* const ConnectionErrorMessage = "Erreur de connexion sur le COM1";
extern const char* const DialoutMessage; // UTF-8

// Turns the bytes of one read into text, one character per byte (Latin-1). NUL bytes are dropped
// and the bytes after them kept: a stray NUL on the line must not cost the rest of the read.
QString decodeSerialChunk(const QByteArray& bytes);

// Appends chunk to buffer and tells whether an end label now completes in it. The search starts
// just before the new chunk, so a label split between two reads is found, while a label that
// was already complete before the chunk is not found again.
bool appendChunkAndFindEnd(QString& buffer, const QString& chunk);

// The device the program opens for the port "COM1": /dev/ttyS0, unless the environment variable
// KORVAL_IR_SERIAL_DEVICE names another one.
QString serialDeviceName();

// Whether the port's error means the link is gone (cable pulled, adapter removed, device
// unreadable), as opposed to a refused setting or a harmless condition.
bool isLinkLostError(QSerialPort::SerialPortError error);

// Whether the current user lacks read or write rights on an existing device.
bool lacksDeviceRights(const QString& device);
