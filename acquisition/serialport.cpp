#include "acquisition/serialport.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

QString& optionOfThisRun()
{
    static QString option;
    return option;
}

QSettings settings()
{
    return QSettings(QStringLiteral("KORVAL"), QStringLiteral("KORVAL_IR"));
}

const QString PortKey = QStringLiteral("serial/port");

} // namespace

const char* const DialoutMessage = "Accès refusé au port série : l'utilisateur doit faire partie du groupe "
                                   "dialout (puis fermer sa session et se reconnecter)";

QString choosePort(const QString& option, const QString& environment, const QString& remembered)
{
    for (const QString& name : {option, environment, remembered})
        if (!name.isEmpty())
            return name;
    return defaultPortName();
}

QString defaultPortName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyS0");
#endif
}

QString rememberedPort()
{
    return settings().value(PortKey).toString();
}

void rememberPort(const QString& name)
{
    QSettings s = settings();
    s.setValue(PortKey, name);
    s.sync();
}

void setPortOption(const QString& name)
{
    optionOfThisRun() = name;
}

QString portOption()
{
    return optionOfThisRun();
}

QString serialDeviceName()
{
    return choosePort(portOption(), QFile::decodeName(qgetenv("KORVAL_IR_SERIAL_DEVICE")), rememberedPort());
}

QStringList serialPortListing()
{
    QStringList lines;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        // The name --port takes: COMn on Windows, the device's path elsewhere.
#ifdef Q_OS_WIN
        const QString name = port.portName();
#else
        const QString name = port.systemLocation();
#endif
        lines << name + QStringLiteral(" | ") + port.description() + QStringLiteral(" | ") +
                     port.manufacturer();
    }
    if (lines.isEmpty())
        lines << QString::fromUtf8("Aucun port série trouvé.");
    return lines;
}

QStringList openFailureHints(const QString& device, QSerialPort::SerialPortError error)
{
#ifdef Q_OS_WIN
    if (error == QSerialPort::PermissionError)
        return {
            QString::fromUtf8("Le port %1 est utilisé par un autre programme : fermez-le, puis appuyez de "
                              "nouveau sur Démarrage")
                .arg(device)};
    if (error == QSerialPort::DeviceNotFoundError)
        return {QString::fromUtf8(
                    "Aucun port %1 sur cet ordinateur : un adaptateur USB a souvent un autre numéro "
                    "de port COM (KORVAL_IR --list-ports les donne, KORVAL_IR --port COMn le choisit)")
                    .arg(device)};
    return {};
#else
    Q_UNUSED(error);
    if (lacksDeviceRights(device))
        return {QString::fromUtf8(DialoutMessage)};
    return {};
#endif
}

bool lacksDeviceRights(const QString& device)
{
#ifdef Q_OS_UNIX
    // The effective user's rights, as the open of the port meets them.
    const QByteArray path = QFile::encodeName(device);
    if (::faccessat(AT_FDCWD, path.constData(), F_OK, AT_EACCESS) != 0)
        return false;
    return ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
#else
    const QFileInfo info(device);
    return info.exists() && !(info.isReadable() && info.isWritable());
#endif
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
