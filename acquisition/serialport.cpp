// SPDX-License-Identifier: GPL-3.0-or-later
#include "acquisition/serialport.h"

#include "acquisition/reception.h"
#include "jcamp/platform.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

// Decides which serial port the program opens and words, in French, what the user reads when it
// does not open. The choice is made afresh at each request from the run's option, an environment
// variable and two scopes of settings, where an empty string means "not given" and passes the
// choice on. After a failed open, the port's error code is refined by looking at the device's
// access rights and its lock file, and the result becomes a reason and hints. The option is the
// one piece of state kept in memory, so it must be set before the port is asked for.
QString& optionOfThisRun()
{
    static QString option;
    return option;
}

const QString PortKey = QStringLiteral("serial/port");

// The port of the settings of that scope alone: the user's settings without the system-wide
// ones that Qt would otherwise fall back to. The system-wide lookup keeps Qt's fallbacks, which
// are each folder of XDG_CONFIG_DIRS in turn on Linux.
QString portSetting(QSettings::Scope scope)
{
    QSettings settings(scope, QStringLiteral("KORVAL"), QStringLiteral("KORVAL_IR"));
    if (scope == QSettings::UserScope)
        settings.setFallbacksEnabled(false);
    // A missing key reads as an empty string, which choosePort() takes as "not given".
    return settings.value(PortKey).toString();
}

} // namespace

const char* const DialoutMessage = "Accès refusé au port série : l'utilisateur doit faire partie du groupe "
                                   "dialout (puis fermer sa session et se reconnecter)";

QString choosePort(const QString& option, const QString& environment, const QString& remembered,
                   const QString& machine)
{
    // The order of this list is the priority. With an empty option, "/dev/ttyUSB1" in the
    // environment and "/dev/ttyS1" remembered, the loop skips the first and returns
    // "/dev/ttyUSB1".
    for (const QString& name : {option, environment, remembered, machine})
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
    return portSetting(QSettings::UserScope);
}

void rememberPort(const QString& name)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("KORVAL"), QStringLiteral("KORVAL_IR"));
    settings.setValue(PortKey, name);
    // Written out now rather than at Qt's next delayed save, so that another run started meanwhile
    // reads the new port.
    settings.sync();
}

QString machinePort()
{
    return portSetting(QSettings::SystemScope);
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
    // An unset variable gives an empty string, so the choice falls through to the settings. They
    // are read again at each call, so a port remembered during the run counts at once.
    return choosePort(portOption(), QFile::decodeName(qgetenv("KORVAL_IR_SERIAL_DEVICE")), rememberedPort(),
                      machinePort());
}

QStringList portListingLines(const QList<ListedPort>& ports)
{
    if (ports.isEmpty())
        return {QString::fromUtf8("Aucun port série trouvé.")};
    const QString separator = QStringLiteral(" | ");
    QStringList lines{QString::fromUtf8("Port (nom pour --port) | Description | Fabricant")};
    for (const ListedPort& port : ports) {
        const QString description =
            port.identified ? port.description : QString::fromUtf8("(aucun périphérique signalé)");
        lines << port.name + separator + description + separator + port.manufacturer;
    }
    return lines;
}

namespace
{

// Whether two names given to --port designate the same port: COM names in any letter case on
// Windows, the same device behind links elsewhere.
bool samePort(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    // Links are resolved to the real device, so a link to /dev/ttyUSB0 matches /dev/ttyUSB0. The
    // canonical path of a file that does not exist is empty; without the isEmpty() test, two
    // different absent devices would compare equal.
    const QString realA = QFileInfo(a).canonicalFilePath();
    return a == b || (!realA.isEmpty() && realA == QFileInfo(b).canonicalFilePath());
#endif
}

} // namespace

QStringList serialPortListing()
{
    QList<ListedPort> ports;
    bool chosenListed = false;
    const QString chosen = serialDeviceName();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ListedPort port;
#ifdef Q_OS_WIN
        port.name = info.portName();
#else
        // The full path, not the short name, because --port takes a path here and samePort() needs
        // one to resolve links.
        port.name = info.systemLocation();
#endif
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        // USB identifiers alone are enough: an adapter that gives no text still counts as a
        // device, and its description column is then left empty.
        port.identified = !port.description.isEmpty() || !port.manufacturer.isEmpty() ||
                          info.hasVendorIdentifier() || info.hasProductIdentifier();
        chosenListed = chosenListed || samePort(chosen, port.name);
        ports << port;
    }
    QStringList lines = portListingLines(ports);
    // Both values go in through one arg() call, so a "%1" or "%2" inside the port's name is not
    // taken for a place marker.
    lines << QString::fromUtf8("Port utilisé par KORVAL_IR : %1%2")
                 .arg(chosen, chosenListed ? QString() : QString::fromUtf8(" (absent de cette liste)"));
    return lines;
}

const char* const LinkLostReason = "connexion perdue";
const char* const PortInUseMessage =
    "Tant que le port est utilisé par un autre programme, KORVAL_IR ne peut pas l'ouvrir : fermez cet "
    "autre programme (une autre fenêtre de KORVAL_IR, un terminal...), puis appuyez de nouveau sur "
    "Démarrage";

QString openFailureReason(const QString& device, QSerialPort::SerialPortError error,
                          const QString& errorString)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QString::fromUtf8("périphérique absent");
    // One error code covers three situations, told apart from the most specific to the most
    // general. openFailureHints() makes the same tests in the same order; keep the two in step, or
    // the hint would contradict the reason shown above it.
    case QSerialPort::PermissionError:
        // Refused rights, a lock left behind, or a port another program holds (its lock, or its
        // exclusive use).
        if (lacksDeviceRights(device))
            return QString::fromUtf8("accès refusé");
        if (!deadProgramLock(device).isEmpty())
            return QString::fromUtf8(StaleLockReason);
        return QString::fromUtf8("utilisé par un autre programme");
    case QSerialPort::UnsupportedOperationError:
        return QString::fromUtf8("n'accepte pas les réglages d'un port série");
    default:
        return QString::fromUtf8("ouverture impossible : %1").arg(errorString);
    }
}

QString portUsedLine(const QString& device, const QString& reason)
{
    return QString::fromUtf8("Port utilisé : %1 (%2)").arg(device, reason);
}

QStringList openFailureHints(const QString& device, QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::DeviceNotFoundError) {
#ifdef Q_OS_WIN
        return {QString::fromUtf8(
                    "Aucun port %1 sur cet ordinateur : un adaptateur USB a souvent un autre numéro "
                    "de port COM (KORVAL_IR --list-ports les donne, KORVAL_IR --port COMn le choisit)")
                    .arg(device)};
#else
        return {QString::fromUtf8(
                    "Aucun périphérique %1 sur cet ordinateur : branchez le câble ou l'adaptateur USB, "
                    "ou choisissez un autre port (KORVAL_IR --list-ports les donne, KORVAL_IR --port "
                    "/dev/ttyUSB0 par exemple le choisit)")
                    .arg(device)};
#endif
    }
    // The remaining errors get no hint; their reason line stands alone.
    if (error != QSerialPort::PermissionError)
        return {};
    if (lacksDeviceRights(device)) {
#ifdef Q_OS_WIN
        return {};
#else
        return {QString::fromUtf8(DialoutMessage)};
#endif
    }
    const QString staleLock = deadProgramLock(device);
    // From here on the rights are sufficient, so a lock whose program has ended is looked for
    // before another program is blamed.
    if (!staleLock.isEmpty())
        return {QString::fromUtf8("Le fichier %1 est le verrou d'un programme qui ne tourne plus (d'un autre "
                                  "utilisateur) : l'administrateur peut le supprimer (sudo rm %1), sinon "
                                  "redémarrez l'ordinateur")
                    .arg(staleLock)};
    return {QString::fromUtf8(PortInUseMessage)};
}

QStringList openFailureLines(const QString& device, QSerialPort::SerialPortError error,
                             const QString& errorString)
{
    QStringList lines{QString::fromLatin1(ConnectionErrorMessage),
                      portUsedLine(device, openFailureReason(device, error, errorString))};
    return lines + openFailureHints(device, error);
}

const char* const StaleLockReason = "verrou laissé par un programme arrêté";

QString deadProgramLock(const QString& device)
{
#ifdef Q_OS_UNIX
    // Where the serial port keeps its lock, named after the device (ttyS0, pts/3...).
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    // The slashes left after "/dev/" become underscores, as a file name cannot hold them:
    // /dev/pts/3 gives /var/lock/LCK..pts_3.
    const QString path = QStringLiteral("/var/lock/LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    qint64 pid = 0;
    QString host;
    QString application;
    // Without a readable lock, or without a valid process number, nothing can be concluded. A lock
    // made on another host is ignored too, since its process number means nothing on this
    // computer.
    if (!QLockFile(path).getLockInfo(&pid, &host, &application) || pid <= 0 ||
        host != QSysInfo::machineHostName())
        return QString();
    // A process number can be reused: if another program now has it, the lock counts as held and
    // the result is empty.
    return platform::processRuns(static_cast<std::uint64_t>(pid)) ? QString() : path;
#else
    // Windows frees a port with the program that held it.
    Q_UNUSED(device);
    return QString();
#endif
}

bool lacksDeviceRights(const QString& device)
{
#ifdef Q_OS_UNIX
    // The effective user's rights, as the open of the port meets them.
    const QByteArray path = QFile::encodeName(device);
    // Existence is tested first, so that an absent device is not reported as a matter of rights.
    if (::faccessat(AT_FDCWD, path.constData(), F_OK, AT_EACCESS) != 0)
        return false;
    // Read and write are both required. Only EACCES counts as lacking rights, so a failure of
    // another kind gives false; errno is read right after the call that sets it, before anything
    // can change it.
    return ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
#else
    const QFileInfo info(device);
    return info.exists() && !(info.isReadable() && info.isWritable());
#endif
}

bool isLinkLostError(QSerialPort::SerialPortError error)
{
    // Errors not listed, such as a timeout or an unsupported setting, leave the link considered
    // alive.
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
