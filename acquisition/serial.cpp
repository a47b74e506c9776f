// SPDX-License-Identifier: GPL-3.0-or-later
#include "acquisition/reception.h"
#include "acquisition/receptionstatus.h"
#include "acquisition/serialport.h"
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

} // namespace

bool VelMont::sleepUnlessStopped(std::chrono::milliseconds period) const
{
    const auto end = std::chrono::steady_clock::now() + period;
    while (!pollStop.load()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return true;
        SDL_Delay(static_cast<Uint32>(std::min(left, SleepSlice).count()));
    }
    return false;
}

void VelMont::releasePort(bool deferDeletion)
{
    QSerialPort* port = serialPort.exchange(nullptr);
    serialReception.disarm();
    if (!port)
        return;
    QObject::disconnect(port, nullptr, this, nullptr);
    port->close();
    if (deferDeletion)
        port->deleteLater();
    else
        delete port;
}

void VelMont::handlePortError(QSerialPort* port, QSerialPort::SerialPortError error, const QString& device)
{
    if (port != serialPort.load() || !isLinkLostError(error))
        return;
    while (serialPort.load() == port && port->bytesAvailable() > 0) {
        const qint64 before = port->bytesAvailable();
        readSerialData();
        if (port->bytesAvailable() >= before)
            break;
    }
    const bool wasWaiting = serialReception.waitingForData();
    releasePort(true);
    if (!wasWaiting)
        return;
    appendRed(QString::fromLatin1(ConnectionErrorMessage));
    appendRed(portUsedLine(device, QString::fromUtf8(LinkLostReason)));
    // The count of the reception that was under way gives way to what became of it.
    statusBar()->showMessage(linkLostStatusText(device, serialReception.receivedByteCount()));
}

int pollSerial(void* data)
{
    return static_cast<VelMont*>(data)->pollUntilStopped();
}

int VelMont::pollUntilStopped()
{
    for (;;) {
        std::chrono::milliseconds delay = IdleDelay;
        if (serialPort.load() != nullptr && serialReception.waitingForData()) {
            QCoreApplication::postEvent(this, new SerialPollEvent);
            delay = DelayAfterPost;
        }
        if (!sleepUnlessStopped(delay))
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
    releasePort(false);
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

    switch (serialReception.take(bytes)) {
    case ReceptionStep::EndFound:
        appendBlue(serialReception.receptionBuffer());
        break;
    case ReceptionStep::Overflow:
        // What came is kept (the save then refuses it); the port goes, so nothing more piles up.
        // Deferred deletion: a read step also runs from the port's own error signal. The status
        // bar must not go on to say a spectrum was received.
        releasePort(true);
        appendRed(serialReception.overflowMessage());
        statusBar()->clearMessage();
        return;
    case ReceptionStep::Continue:
        break;
    }
    statusBar()->showMessage(serialReception.statusText());
}

void VelMont::on_pushButton_2_clicked()
{
    serialReception.restart();
    ui.textBrowser_2->clear();
    statusBar()->clearMessage();
    releasePort(false);

    const QString device = serialDeviceName();
    // A child of the window, so that it is closed and freed with it.
    auto* port = new QSerialPort(device, this);
    port->setBaudRate(QSerialPort::Baud9600);
    port->setFlowControl(QSerialPort::HardwareControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    port->setReadBufferSize(serialReception.capacity());
    port->open(QIODevice::ReadWrite);

    if (port->isOpen()) {
        connect(port, &QSerialPort::errorOccurred, this,
                [this, port, device](QSerialPort::SerialPortError error) {
                    handlePortError(port, error, device);
                });
        serialPort = port;
        appendGreen(QString::fromLatin1(WaitingMessage));
        serialReception.arm();
        statusBar()->showMessage(listeningStatusText(device));
        return;
    }

    // Whatever the device, the first line names the port the way the bench's instructions do; the
    // next one says which device that was and why it did not open.
    for (const QString& line : openFailureLines(device, port->error(), port->errorString()))
        appendRed(line);
    port->close();
    delete port;
    serialPort = nullptr;
}
