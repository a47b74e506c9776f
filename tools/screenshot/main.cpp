// SPDX-License-Identifier: GPL-3.0-or-later
// screenshot [--list | ROOT]: makes the pictures of the README and of the practical's guide under
// ROOT (the source tree by default), or lists them. The acquisition window runs on a copy of the
// demo bench and receives a spectrum through a real pseudo-terminal, as from the instrument, so
// that its console and status bar say what they say on the bench; the calibration's pictures are
// taken by screenshot-calibration, run on the text files that this window converted.
#include "shell/qttranslations.h"
#include "shell/velmont.h"
#include "tools/ptylink/ptylink.h"
#include "tools/screenshot/pictures.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <qwt_plot.h>
#include <qwt_plot_zoomer.h>

#include <cstdio>

namespace
{

using pictures::settle;
using pictures::waitUntil;

// Long enough for a read step every 2.5 s to take a whole spectrum, with room to spare.
constexpr int ReceptionTimeoutMs = 30000;
// The stored spectra's date, as the overwrite question shows it.
const QDateTime BenchFileDate(QDate(2024, 9, 17), QTime(14, 5));

int fail(const char* what)
{
    std::fprintf(stderr, "screenshot: %s\n", what);
    return 1;
}

// The plot window: the top-level plot of the program.
QwtPlot* plotWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* plot = qobject_cast<QwtPlot*>(widget))
            return plot;
    return nullptr;
}

// Copies the demo bench's spectra into data/ of folder, all dated BenchFileDate.
bool copyBench(const QString& folder)
{
    const QString source = QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data");
    const QStringList spectra = QDir(source).entryList({QStringLiteral("*.JDX")}, QDir::Files, QDir::Name);
    if (spectra.isEmpty() || !QDir(folder).mkdir(QStringLiteral("data")))
        return false;
    for (const QString& name : spectra) {
        const QString copy = folder + QStringLiteral("/data/") + name;
        QFile file(copy);
        if (!QFile::copy(source + QLatin1Char('/') + name, copy) || !file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(BenchFileDate, QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Drives the acquisition window through the practical, taking the pictures on the way.
class Session
{
  public:
    Session(VelMont& window, PtyLink& instrument, pictures::PictureWriter& writer)
        : window(window), instrument(instrument), writer(writer)
    {
    }

    bool run();

  private:
    template <typename T> T* child(const char* name) const
    {
        T* widget = window.findChild<T*>(QLatin1String(name));
        if (!widget)
            std::fprintf(stderr, "screenshot: no widget %s\n", name);
        return widget;
    }
    bool press(const char* button)
    {
        auto* b = child<QPushButton>(button);
        if (b)
            b->click();
        return b != nullptr;
    }
    QString status() const { return window.statusBar()->currentMessage(); }
    bool consoleHas(const QString& text) const
    {
        auto* console = child<QTextBrowser>("textBrowser_2");
        return console && console->toPlainText().contains(text);
    }
    bool waitForStatus(const QString& text)
    {
        if (waitUntil([&] { return status() == text; }, ReceptionTimeoutMs))
            return true;
        std::fprintf(stderr, "screenshot: the status bar shows \"%s\", not \"%s\"\n", qPrintable(status()),
                     qPrintable(text));
        return false;
    }
    bool grabWindow(const char* path)
    {
        settle(300);
        return writer.grab(QString::fromLatin1(path), &window);
    }
    bool grabPlot(const char* path)
    {
        QwtPlot* plot = plotWindow();
        if (plot) {
            plot->resize(600, 600);
            plot->replot();
        }
        settle(300);
        return writer.grab(QString::fromLatin1(path), plot);
    }

    bool receive();
    bool save();
    bool failures();
    bool display();
    bool table();

    VelMont& window;
    PtyLink& instrument;
    pictures::PictureWriter& writer;
};

bool Session::run()
{
    return grabWindow("docs/images/demarrage.png") && receive() && save() && failures() && display() &&
           table();
}

// The 10 % solution measured again and sent by the instrument, in two parts so that the status
// bar can be seen counting.
bool Session::receive()
{
    const QByteArray spectrum = readFile(QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data/10.JDX"));
    if (spectrum.size() < 4000)
        return fail("cannot read the demo bench's 10.JDX");
    if (!press("pushButton_2") || !consoleHas(QStringLiteral("En attente de la transmission des donnees")))
        return fail("the link did not open");
    const int first = 2000;
    if (!instrument.send(spectrum.left(first)) ||
        !waitForStatus(QString::fromUtf8("Réception en cours : %1 octets reçus").arg(first)) ||
        !grabWindow("docs/images/reception-en-cours.png"))
        return false;
    if (!instrument.send(spectrum.mid(first)) ||
        !waitForStatus(QString::fromUtf8("Spectre reçu : %1 octets, NPOINTS = 1976").arg(spectrum.size())))
        return false;
    return grabWindow("docs/images/reception-terminee.png");
}

// "10.JDX" chosen and saved over the demo's: the question is answered "Oui, continuer".
bool Session::save()
{
    auto* combo = child<QComboBox>("comboBox");
    if (!combo)
        return false;
    combo->setCurrentIndex(combo->findText(QStringLiteral("10.JDX")));
    bool asked = false;
    bool grabbed = false;
    // The question is modal: it is looked for, taken and answered from the event loop it runs.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        asked = true;
        settle(300);
        grabbed = writer.grab(QStringLiteral("docs/images/question-remplacement.png"), box);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Oui, continuer")) {
                button->click();
                return;
            }
        }
        // A question without that answer is not the one expected: closed, the run then fails.
        box->reject();
    });
    answer.start();
    const bool pressed = press("pushButton_3");
    answer.stop();
    if (!pressed)
        return false;
    if (!asked || !grabbed)
        return fail("the overwrite question was not asked");
    if (!consoleHas(QStringLiteral("Donnees sauvegardees")))
        return fail("the spectrum was not saved");
    return grabWindow("docs/images/donnees-sauvegardees.png");
}

// A transmission cut half-way and saved all the same, then a serial adapter that is not there.
bool Session::failures()
{
    const QByteArray spectrum = readFile(QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data/A.JDX"));
    const int cut = 3000;
    if (!press("pushButton_2") || !instrument.send(spectrum.left(cut)) ||
        !waitForStatus(QString::fromUtf8("Réception en cours : %1 octets reçus").arg(cut)))
        return false;
    auto* combo = child<QComboBox>("comboBox");
    if (!combo)
        return false;
    combo->setCurrentIndex(combo->findText(QStringLiteral("A.JDX")));
    if (!press("pushButton_3") || !consoleHas(QString::fromUtf8("la transmission est incomplète")))
        return fail("the cut transmission was not refused");
    if (!grabWindow("docs/images/echec-transmission-incomplete.png"))
        return false;

    // A USB serial adapter that is not plugged in: the first of the usual names that this computer
    // does not have, so that the link can never open.
    QString adapter;
    for (int n = 0; n < 10 && adapter.isEmpty(); ++n) {
        const QString name = QStringLiteral("/dev/ttyUSB%1").arg(n);
        if (!QFileInfo::exists(name))
            adapter = name;
    }
    if (adapter.isEmpty())
        return fail("every /dev/ttyUSB0 to /dev/ttyUSB9 is there: no absent adapter to show");
    qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(adapter));
    if (!press("pushButton_2") || !consoleHas(QStringLiteral("Erreur de connexion sur le COM1")))
        return fail("the missing device was not reported");
    combo->setCurrentIndex(0);
    return grabWindow("docs/images/echec-connexion.png");
}

// The display tab and the plot: the preliminary study, the chloroform series at 3018 cm-1, and
// solution A's difference spectrum with its peaks.
bool Session::display()
{
    auto* tabs = child<QTabWidget>("tabWidget");
    QwtPlot* plot = plotWindow();
    if (!tabs || !plot)
        return false;
    tabs->setCurrentIndex(1);
    plot->move(600, 0);

    // The save showed the 10 % solution; the study starts from an empty plot.
    if (!press("pushButton_7") || !press("pushButton_16") || !press("pushButton_17") ||
        !press("pushButton_6") || !grabPlot("docs/images/etude-preliminaire.png") ||
        !press("pushButton_16") || !press("pushButton_17"))
        return false;

    auto* zoomer = plot->canvas()->findChild<QwtPlotZoomer*>();
    if (!zoomer)
        return fail("the plot has no zoomer");
    if (!press("pushButton_7") || !press("pushButton_8") || !press("pushButton_9"))
        return false;
    zoomer->zoom(QRectF(QPointF(2950.0, 0.0), QPointF(3090.0, 0.35)));
    // The pointer just above the peaks at 3018 cm-1: the plot shows its coordinates beside it, the
    // main window's status bar the value of each curve there.
    plot->resize(600, 600);
    settle(300);
    pictures::pointAt(plot, 3018.0, 0.31);
    auto* readout = child<QLabel>("valueReadout");
    if (!readout ||
        !waitUntil([&] { return readout->isVisible() && readout->text().startsWith("3018 cm-1 : "); }, 5000))
        return fail("the status bar does not read the curves at 3018 cm-1");
    if (!grabPlot("docs/images/serie-3018.png") || !grabWindow("docs/images/lecture-valeurs.png"))
        return false;
    pictures::pointAway();
    if (!waitUntil([&] { return !readout->isVisible(); }, 5000))
        return fail("the status bar still reads the curves with the pointer away");
    zoomer->zoom(0);
    if (!press("pushButton_6") || !press("pushButton_7") || !press("pushButton_8") || !press("pushButton_9"))
        return false;

    if (!press("pushButton_4") || !press("pushButton") || !grabPlot("docs/images/difference-A.png"))
        return false;
    // The README's picture: the solvent, then the difference on top of it.
    if (!press("pushButton_4") || !press("pushButton_6") || !press("pushButton_4") ||
        !grabPlot("examples/bench/screenshot.png"))
        return false;
    return grabWindow("docs/images/affichage.png");
}

// The value table around 3018 cm-1, the calibration's four columns selected for a copy.
bool Session::table()
{
    auto* tabs = child<QTabWidget>("tabWidget");
    auto* view = child<QTableView>("tableView");
    if (!tabs || !view || !view->model())
        return false;
    tabs->setCurrentIndex(2);
    settle(200);
    const QAbstractItemModel* model = view->model();
    const int row3018 = (4400 - 3018) / 2;
    // Rows from 3026 cm-1 down, and the columns up to 20 % in sight.
    view->scrollTo(model->index(row3018 - 4, 5), QAbstractItemView::PositionAtTop);
    view->selectionModel()->select(QItemSelection(model->index(row3018 - 2, 2), model->index(row3018 + 2, 5)),
                                   QItemSelectionModel::ClearAndSelect);
    view->selectionModel()->setCurrentIndex(model->index(row3018, 2), QItemSelectionModel::NoUpdate);
    return grabWindow("docs/images/tableur.png");
}

// The calibration's pictures, by the other program's screenshot tool, in the bench's data/.
bool takeCalibrationPictures(const QString& root)
{
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshot-calibration"),
                 {root, QDir::current().filePath(QStringLiteral("data"))});
    if (!helper.waitForFinished(120000) || helper.exitStatus() != QProcess::NormalExit ||
        helper.exitCode() != 0) {
        std::fprintf(stderr, "screenshot: screenshot-calibration failed\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && QByteArray(argv[1]) == "--list") {
        for (const QString& path : pictures::allPictures())
            std::printf("%s\n", qPrintable(path));
        return 0;
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: screenshot [--list | ROOT]\n"
                             "  Writes the pictures of the README and of docs/guide-tp.md under ROOT\n"
                             "  (the source tree by default); --list prints their paths.\n");
        return 2;
    }

    if (!pictures::inPictureLocale("screenshot"))
        return 1;
    Q_INIT_RESOURCE(korval);
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_NativeWindows, true);
    installQtFrenchTranslations(app);
    const QString root = QFileInfo(argc == 2 ? QFile::decodeName(argv[1]) : QStringLiteral(KORVAL_SOURCE_DIR))
                             .absoluteFilePath();

    // The window works on data/ of its working folder: a copy, so that the conversion's text
    // files, the CSV and the saved spectrum land in a throw-away folder.
    QTemporaryDir bench;
    if (!bench.isValid() || !copyBench(bench.path()))
        return fail("cannot copy the demo bench to a working folder");
    QDir::setCurrent(bench.path());
    PtyLink instrument;
    if (!instrument.isOpen())
        return fail("cannot open a pseudo-terminal");
    qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(instrument.deviceName()));
    // The pointer away from every window: over a plot it would show its coordinates.
    pictures::pointAway();

    pictures::PictureWriter writer(root, pictures::acquisitionPictures());
    bool done = false;
    {
        VelMont window;
        window.move(0, 0);
        window.resize(588, 666);
        window.show();
        settle(500);
        Session session(window, instrument, writer);
        done = session.run() && writer.complete();
    }
    if (!done)
        return 1;
    return takeCalibrationPictures(root) ? 0 : 1;
}
