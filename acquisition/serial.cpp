#include "acquisition/reception.h"
#include "acquisition/receptionstatus.h"
#include "shell/velmont.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QStatusBar>

#include <SDL/SDL.h>
#include <SDL/SDL_thread.h>

#include <algorithm>
#include <chrono>

namespace
{

using namespace std::chrono_literals;
constexpr auto DelayAfterPost = 2500ms;
constexpr auto IdleDelay = 500ms;
constexpr auto SleepSlice = 10ms; // how quickly the thread notices pollStop

// Sleeps for the given time, in short slices so that the window's destructor never waits for a
// whole poll period. Returns false when the thread was asked to stop.
bool sleepUnlessStopped(const VelMont& window, std::chrono::milliseconds period)
{
    const auto end = std::chrono::steady_clock::now() + period;
    while (!window.pollStop.load()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return true;
        SDL_Delay(static_cast<Uint32>(std::min(left, SleepSlice).count()));
    }
    return false;
}

// Closes and frees the port object. Deferred deletion when called from one of the port's own
// signals, which must not delete their sender.
void releasePort(VelMont& window, bool deferDeletion)
{
    QSerialPort* port = window.serialPort.exchange(nullptr);
    window.waitingForData = 0;
    if (!port)
        return;
    QObject::disconnect(port, nullptr, &window, nullptr);
    port->close();
    if (deferDeletion)
        port->deleteLater();
    else
        delete port;
}

// The one place where port errors are handled. A link lost while a transmission is awaited is
// reported once; what came before stays in the buffer, and what the port still holds joins it.
void handlePortError(VelMont& window, QSerialPort* port, QSerialPort::SerialPortError error)
{
    if (port != window.serialPort.load() || !isLinkLostError(error))
        return;
    while (window.serialPort.load() == port && port->bytesAvailable() > 0) {
        const qint64 before = port->bytesAvailable();
        window.readSerialData();
        if (port->bytesAvailable() >= before)
            break;
    }
    const bool wasWaiting = window.waitingForData.load() != 0;
    releasePort(window, true);
    if (wasWaiting)
        window.appendRed(QString::fromLatin1(ConnectionErrorMessage));
}

} // namespace

int pollSerial(void* data)
{
    VelMont& window = *static_cast<VelMont*>(data);
    for (;;) {
        std::chrono::milliseconds delay = IdleDelay;
        if (window.serialPort.load() != nullptr && window.waitingForData.load() != 0) {
            QCoreApplication::postEvent(&window, new SerialPollEvent);
            delay = DelayAfterPost;
        }
        if (!sleepUnlessStopped(window, delay))
            return 0;
    }
}

void VelMont::startPollThread()
{
    pollStop = false;
    pollThread = SDL_CreateThread(pollSerial, this);
}

void VelMont::stopPollThread()
{
    if (!pollThread)
        return;
    pollStop = true;
    SDL_WaitThread(pollThread, nullptr);
    pollThread = nullptr;
}

void VelMont::releaseSerialPort()
{
    releasePort(*this, false);
}

bool VelMont::event(QEvent* e)
{
    if (e->type() == SerialPollEvent::PollType) {
        readSerialData();
        return true;
    }
    return QMainWindow::event(e);
}

void VelMont::readSerialData()
{
    // A poll event may arrive after the port was released.
    QSerialPort* port = serialPort.load();
    if (!port || !port->isOpen())
        return;
    const qint64 available = port->bytesAvailable();
    if (available <= 0)
        return;
    QByteArray bytes(static_cast<int>(qMin<qint64>(available, MaxReadBytes)), Qt::Uninitialized);
    const qint64 got = port->read(bytes.data(), bytes.size());
    if (got <= 0)
        return;
    bytes.truncate(static_cast<int>(got));

    switch (appendChunkWithinCapacity(receptionBuffer, decodeSerialChunk(bytes))) {
    case ReceptionStep::EndFound:
        waitingForData = 0;
        appendBlue(receptionBuffer);
        break;
    case ReceptionStep::Overflow:
        // What came is kept (the save then refuses it); the port goes, so nothing more piles up.
        // Deferred deletion: a read step also runs from the port's own error signal.
        releasePort(*this, true);
        appendRed(QString::fromUtf8(ReceptionOverflowMessage));
        break;
    case ReceptionStep::Continue:
        break;
    }
    noteReceivedBytes(got);
}

void VelMont::on_pushButton_2_clicked()
{
    receptionBuffer.clear();
    ui.textBrowser_2->clear();
    clearReceptionStatus();
    releasePort(*this, false);

    const QString device = serialDeviceName();
    // A child of the window, so that it is closed and freed with it.
    auto* port = new QSerialPort(device, this);
    port->setBaudRate(QSerialPort::Baud9600);
    port->setFlowControl(QSerialPort::HardwareControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    port->setReadBufferSize(ReceptionCapacity);
    port->open(QIODevice::ReadWrite);

    if (port->isOpen()) {
        connect(port, &QSerialPort::errorOccurred, this,
                [this, port](QSerialPort::SerialPortError error) { handlePortError(*this, port, error); });
        serialPort = port;
        appendGreen(QString::fromLatin1(WaitingMessage));
        waitingForData = 1;
        return;
    }

    const bool noRights = lacksDeviceRights(device);
    appendRed(QString::fromLatin1(ConnectionErrorMessage));
    if (noRights)
        appendRed(QString::fromUtf8(DialoutMessage));
    port->close();
    delete port;
    serialPort = nullptr;
    waitingForData = 0;
    receptionBuffer.clear();
}

void VelMont::noteReceivedBytes(qint64 count)
{
    receivedByteCount += count;
    statusBar()->showMessage(receptionStatusText(receivedByteCount, waitingForData == 0, receptionBuffer));
}

void VelMont::clearReceptionStatus()
{
    receivedByteCount = 0;
    statusBar()->clearMessage();
}
