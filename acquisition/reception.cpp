#include "acquisition/reception.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

const char* const DialoutMessage = "Accès refusé au port série : l'utilisateur doit faire partie du groupe "
                                   "dialout (puis fermer sa session et se reconnecter)";

const char* const ReceptionOverflowMessage = "Réception interrompue : plus de 16 Mio reçus sans ##END=";

QString decodeSerialChunk(const QByteArray& bytes)
{
    QByteArray kept = bytes;
    kept.replace('\0', QByteArray());
    return QString::fromLatin1(kept);
}

bool appendChunkAndFindEnd(QString& buffer, const QString& chunk)
{
    const QString label = QString::fromLatin1(EndLabel);
    const int from = qMax(0, buffer.size() - (label.size() - 1));
    buffer.append(chunk);
    return !chunk.isEmpty() && buffer.indexOf(label, from) >= 0;
}

ReceptionStep appendChunkWithinCapacity(QString& buffer, const QString& chunk, int capacity)
{
    const int room = qMax(0, capacity - buffer.size());
    if (chunk.size() <= room)
        return appendChunkAndFindEnd(buffer, chunk) ? ReceptionStep::EndFound : ReceptionStep::Continue;
    if (appendChunkAndFindEnd(buffer, chunk.left(room)))
        return ReceptionStep::EndFound;
    return buffer.contains(QLatin1String(EndLabel)) ? ReceptionStep::Continue : ReceptionStep::Overflow;
}

QString serialDeviceName()
{
    const QByteArray custom = qgetenv("KORVAL_IR_SERIAL_DEVICE");
    if (!custom.isEmpty())
        return QFile::decodeName(custom);
    return QStringLiteral("/dev/ttyS0");
}

bool isLinkLostError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
    case QSerialPort::UnknownError:
        return true;
    default:
        return false;
    }
}

bool lacksDeviceRights(const QString& device)
{
    const QByteArray path = QFile::encodeName(device);
    if (::faccessat(AT_FDCWD, path.constData(), F_OK, AT_EACCESS) != 0)
        return false;
    return ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
}
