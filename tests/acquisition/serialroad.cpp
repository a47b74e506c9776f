// SPDX-License-Identifier: GPL-3.0-or-later
// KORVAL_IR's window on a real serial line, the way a student uses it: scripts/test-windows runs
// it on Linux over a pseudo-terminal and under wine over a COM port mapped to one, with
// instrument-sim at the line's other end, and compares what each filed.
//
//   serialroad FOLDER PORT READY   in the working folder FOLDER (a copy of the demo bench), the
//       start button opens PORT; once it listens, the file READY is written (the instrument then
//       sends); once the text's end has come, it is saved over 10.JDX and the question answered
//       "Oui, continuer". Ends with 0 once the console says the spectrum is saved.
//   serialroad --port PORT         prints the port's line of --list-ports, opens it as the start
//       button does and prints the console and the port's settings.
#include "acquisition/reception.h"
#include "acquisition/serialport.h"
#include "modaldialog.h"
#include "shell/velmont.h"
#include "velmontseam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QtTest>
#include <cstdio>

#ifdef Q_OS_WIN
#include "winecompletion.h"
#endif

namespace
{

QString console(VelMont& window)
{
    return seam(window).ui().textBrowser_2->toPlainText();
}

int fail(VelMont& window, const char* what)
{
    std::fprintf(stderr, "serialroad: %s; the console says: \"%s\"\n", what,
                 qUtf8Printable(console(window).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
    return 1;
}

int describePort(const QString& port)
{
    for (const QString& line : serialPortListing())
        if (line.section(QStringLiteral(" | "), 0, 0) == port)
            std::printf("listed: %s\n", qUtf8Printable(line));
    setPortOption(port);
    VelMont window;
    seam(window).stopPollThread();
    QTest::mouseClick(seam(window).ui().pushButton_2, Qt::LeftButton);
    std::printf("console: %s\n", qUtf8Printable(console(window).replace(QLatin1Char('\n'), QStringLiteral(" / "))));
    if (QSerialPort* opened = seam(window).serialPort().load())
        std::printf("settings: %s %d %d %d %d %d\n", qUtf8Printable(opened->portName()), opened->baudRate(),
                    int(opened->dataBits()), int(opened->parity()), int(opened->stopBits()),
                    int(opened->flowControl()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(korval);
    QApplication app(argc, argv);
#ifdef Q_OS_WIN
    // Test-only: wine's serial driver never completes a wait on the port's events through the
    // completion routine QSerialPort gives it, as Windows does; this does it in its stead.
    if (!completeSerialWaitsForWine())
        return std::fprintf(stderr, "serialroad: the completion shim could not be installed\n"), 1;
#endif
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--port"))
        return describePort(arguments[2]);
    if (arguments.size() != 4)
        return std::fprintf(stderr, "usage: serialroad FOLDER PORT READY\n"), 2;
    const QString readyPath = QFileInfo(arguments[3]).absoluteFilePath();
    if (!QDir::setCurrent(arguments[1]))
        return std::fprintf(stderr, "serialroad: no folder %s\n", qUtf8Printable(arguments[1])), 2;

    setPortOption(arguments[2]);
    VelMont window;
    window.show();
    QTest::mouseClick(seam(window).ui().pushButton_2, Qt::LeftButton);
    if (console(window) != QString::fromLatin1(WaitingMessage) + QLatin1Char('\n'))
        return fail(window, "the port did not open");
    QFile ready(readyPath);
    if (!ready.open(QIODevice::WriteOnly))
        return fail(window, "the file READY cannot be written");
    ready.close();

    QElapsedTimer clock;
    clock.start();
    while (window.reception().waitingForData() && clock.elapsed() < 120000)
        QTest::qWait(50);
    if (window.reception().waitingForData())
        return fail(window, "the text's end did not come");

    const int index = seam(window).ui().comboBox->findText(QStringLiteral("10.JDX"));
    if (index < 0)
        return fail(window, "no 10.JDX in the list");
    seam(window).ui().comboBox->setCurrentIndex(index);
    bool asked = false;
    whenModal<QMessageBox>([&asked](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Oui, continuer")) {
                asked = true;
                button->click();
            }
    });
    QTest::mouseClick(seam(window).ui().pushButton_3, Qt::LeftButton);
    if (!asked)
        return fail(window, "the replacement was not asked");
    if (!console(window).contains(QStringLiteral("\nDonnees sauvegardees")))
        return fail(window, "the spectrum was not saved");
    return 0;
}
