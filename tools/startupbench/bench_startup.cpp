// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of KORVAL_IR on the demo bench (not a test), measured in fresh processes timed from the
// moment they are started, as a user sees them: the whole start-up up to the first paint of the
// main window, the start-up work within it (ten conversions, value table, load into the arrays and
// the table, CSV), and the bare window it is budgeted against (bench_bare_window: a Qt application
// showing an empty QwtPlot, offscreen). Budget: the start-up work at most 1.5 times the bare window.
// A naive fill of the table with its CSV is timed for comparison. Then a save as a user makes it:
// from the press of "Sauver" on a spectrum already stored (its question answered as soon as it
// shows) to the repaint of the plot window with the new spectrum, a figure without a budget.
//
// bench_startup [runs]        runs the measurements (default 15 runs of each, by turns), prints medians
// bench_startup --child MODE  one measurement in this process (MODE full, naive or save)
#include "dataset/catalogue.h"
#include "shell/qttranslations.h"
#include "shell/startuptrace.h"
#include "shell/velmont.h"
#include "tools/jdxencode/jdxencode.h"
#include "tools/startupbench/firstpaint.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// As in main(); the macro cannot stand in a namespace.
static void initResources()
{
    Q_INIT_RESOURCE(korval);
}

namespace
{

// Every figure a child prints is a reading of the monotonic clock, which its parent turns into
// milliseconds since it started the child.
void printMark(const char* stage)
{
    std::printf("%s %lld\n", stage, monotonicNanoseconds());
}

int childFull(int argc, char** argv)
{
    printMark("main");
    // What main() does, with the stage marks of the constructor recorded.
    initResources();
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_NativeWindows, true);
    installQtFrenchTranslations(app);
    printMark("application");
    startupMark = printMark;
    VelMont window;
    startupMark = nullptr;
    printMark("constructed");
    FirstPaint paint(&window);
    window.show();
    paint.wait();
    printMark("painted");
    const auto* console = window.findChild<QTextBrowser*>(QStringLiteral("textBrowser_2"));
    std::printf("failures %d\n", console ? int(console->toPlainText().count("Erreur enregistrement")) : -1);
    return 0;
}

// A 1976 x 14 model filled cell by cell with a view attached, and its CSV through QString.
int childNaive(int argc, char** argv)
{
    QApplication app(argc, argv);
    printMark("start");
    QStandardItemModel model(PointCount, SpectrumCount);
    QTableView view;
    view.setModel(&model);
    for (int i = 0; i < PointCount; ++i)
        for (int k = 0; k < SpectrumCount; ++k)
            model.setData(model.index(i, k), 0.001 * i + k, Qt::EditRole);
    QFile file("naive.CSV");
    file.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream out(&file);
    for (int i = 0; i < PointCount; ++i) {
        QString line = QString::number(4400 - 2 * i) + " ; ";
        for (int k = 0; k < SpectrumCount; ++k)
            line += QString::number(model.data(model.index(i, k)).toDouble(), 'g', 6) + " ; ";
        out << line << "\n";
    }
    file.close();
    printMark("end");
    return 0;
}

// Notes every paint of a widget, and answers "Oui, continuer" to a message box as soon as it shows.
class SaveWatcher : public QObject
{
  public:
    explicit SaveWatcher(QWidget* canvas) : canvas(canvas) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == canvas && event->type() == QEvent::Paint)
            ++paints;
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                QTimer::singleShot(0, box, [box] {
                    for (QAbstractButton* button : box->buttons())
                        if (button->text() == QStringLiteral("Oui, continuer")) {
                            printMark("answered");
                            button->click();
                        }
                });
        return false;
    }
    int paints = 0;

  private:
    QWidget* canvas;
};

// The spectrum the save brings: that of 20.JDX made one absorbance unit higher, as JCAMP-DX.
std::string newSpectrum(const QString& dataDir, double& firstOrdinate)
{
    QFile text(dataDir + "/20.TXT");
    std::vector<long> y;
    if (text.open(QIODevice::ReadOnly))
        for (const QByteArray& line : text.readAll().split('\n'))
            if (const int separator = line.indexOf(';'); separator > 0)
                y.push_back(std::lround(line.mid(separator + 1).trimmed().toDouble() * 10000.0) + 10000);
    firstOrdinate = y.empty() ? 0 : y[0] * 0.0001;
    return encodeJcamp(y, 4400, 450, 0.0001, JdxForm::DifDup, "20 % nouveau");
}

// Whether a curve of the plot starts at the given ordinate.
bool plotShows(const QwtPlot* plot, double firstOrdinate)
{
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        if (curve->dataSize() > 0 && std::fabs(curve->sample(0).y() - firstOrdinate) < 1e-4)
            return true;
    }
    return false;
}

// One save of a new 20 % reference over the stored one, in a copy of the data folder: the window
// is up with the plot window showing that spectrum, the new one has been received, "20.JDX" is
// chosen; then "Sauver" is pressed and the question answered.
int childSave(int argc, char** argv)
{
    initResources();
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_NativeWindows, true);
    installQtFrenchTranslations(app);
    QTemporaryDir work;
    QDir().mkpath(work.path() + "/data");
    for (const QString& name : QDir("data").entryList(QDir::Files))
        QFile::copy("data/" + name, work.path() + "/data/" + name);
    if (chdir(QFile::encodeName(work.path()).constData()) != 0)
        return 1;
    double firstOrdinate = 0;
    const std::string spectrum = newSpectrum("data", firstOrdinate);

    VelMont window;
    FirstPaint windowPaint(&window);
    window.show();
    windowPaint.wait();
    QwtPlot* plot = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QwtPlot*>(w))
            plot = p;
    auto* show = window.findChild<QPushButton*>(QStringLiteral("pushButton_5"));
    auto* ref20 = window.findChild<QPushButton*>(QStringLiteral("pushButton_9"));
    auto* save = window.findChild<QPushButton*>(QStringLiteral("pushButton_3"));
    auto* names = window.findChild<QComboBox*>(QStringLiteral("comboBox"));
    if (!plot || !show || !ref20 || !save || !names || names->findText("20.JDX") < 0)
        return 1;
    FirstPaint plotPaint(plot);
    show->click();
    ref20->click();
    plotPaint.wait();

    window.reception().restart();
    window.reception().take(QByteArray::fromStdString(spectrum));
    names->setCurrentIndex(names->findText("20.JDX"));
    SaveWatcher watcher(plot->canvas());
    printMark("press");
    save->click();
    // The plot repaints at once when the load replots it; should it wait for the event loop, the
    // repaint comes there.
    QElapsedTimer waited;
    waited.start();
    while (!(watcher.paints > 0 && plotShows(plot, firstOrdinate))) {
        if (waited.elapsed() > 10000)
            return 1; // the save failed: the new spectrum never came
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    printMark("repainted");
    return 0;
}

// Ten spectra of 1976 points, 4400 to 450 cm-1, as DIFDUP JCAMP-DX, with their text files.
void generateBench(const QString& dataDir)
{
    QDir().mkpath(dataDir);
    for (int k = 0; k < MeasuredCount; ++k) {
        const CatalogueEntry& entry = catalogueEntry(static_cast<SpectrumId>(k));
        std::vector<long> y(PointCount);
        for (int i = 0; i < PointCount; ++i) {
            const double x = 4400.0 - 2 * i;
            double a = 0.05 + 0.02 * k;
            for (double centre : {3019.0, 2950.0 - 10 * k, 1715.0 + 5 * k, 1100.0 + 20 * k, 790.0})
                a += (0.3 + 0.05 * k) * std::exp(-std::pow((x - centre) / (12.0 + k), 2));
            y[size_t(i)] = std::lround(a * 10000.0);
        }
        const QString name = QFileInfo(QString::fromUtf8(entry.jdxPath)).fileName();
        const std::string jdx = encodeJcamp(y, 4400, 450, 0.0001, JdxForm::DifDup, name.toStdString());
        QFile jdxFile(dataDir + "/" + name);
        jdxFile.open(QIODevice::WriteOnly);
        jdxFile.write(jdx.data(), qint64(jdx.size()));
        // The text files a successful conversion writes, so that the load has work to do even
        // where the conversions fail.
        QFile txtFile(dataDir + "/" + QFileInfo(QString::fromUtf8(entry.txtPath)).fileName());
        txtFile.open(QIODevice::WriteOnly);
        QByteArray text;
        for (int i = 0; i < PointCount; ++i)
            text += QByteArray::number(4400 - 2 * i) + ';' +
                    QByteArray::number(y[size_t(i)] * 0.0001, 'g', 6) + '\n';
        txtFile.write(text);
    }
}

// Starts program with args, its standard error silenced, and reads the "NAME VALUE" lines it
// prints. Readings of the clock become milliseconds since the start; "failures" stays a count.
std::map<std::string, double> runChild(const std::string& program, std::vector<std::string> args)
{
    std::map<std::string, double> figures;
    int out[2];
    if (::pipe(out) != 0)
        return figures;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const long long start = monotonicNanoseconds();
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    FILE* pipe = ::fdopen(out[0], "r");
    if (spawned != 0 || !pipe) {
        std::fprintf(stderr, "bench_startup: cannot start %s\n", program.c_str());
        std::exit(1);
    }
    char name[64];
    long long value = 0;
    while (std::fscanf(pipe, "%63s %lld", name, &value) == 2)
        figures[name] = std::string(name) == "failures" ? double(value) : double(value - start) / 1e6;
    std::fclose(pipe);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: %s failed\n", program.c_str());
        std::exit(1);
    }
    return figures;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The directory of this program, where bench_bare_window is built too.
std::string ownFolder()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    const std::string self(path, size_t(length));
    return self.substr(0, self.rfind('/'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        const std::string mode = argv[2];
        if (mode == "full")
            return childFull(argc, argv);
        if (mode == "naive")
            return childNaive(argc, argv);
        if (mode == "save")
            return childSave(argc, argv);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known, through a pipe too
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string folder = ownFolder();
    if (folder.empty())
        return 1;
    const std::string self = folder + "/bench_startup", bareWindow = folder + "/bench_bare_window";

    QTemporaryDir work;
    const QString demo = QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data");
    const QString data = work.path() + "/data";
    QString source;
    if (QDir(demo).exists() && !QDir(demo).entryList({"*.JDX", "*.jdx"}, QDir::Files).isEmpty()) {
        QDir().mkpath(data);
        for (const QString& name : QDir(demo).entryList(QDir::Files))
            QFile::copy(demo + "/" + name, data + "/" + name);
        source = "copy of examples/bench/data";
    } else {
        generateBench(data);
        source = "10 generated DIFDUP spectra of 1976 points (no examples/bench/data yet)";
    }
    if (chdir(QFile::encodeName(work.path()).constData()) != 0)
        return 1;

    std::map<std::string, std::vector<double>> bare, full, naive, saves;
    runChild(self, {"--child", "full"}); // warms the caches
    runChild(bareWindow, {});
    for (int r = 0; r < runs; ++r) {
        for (auto& [key, value] : runChild(bareWindow, {}))
            bare[key].push_back(value);
        std::map<std::string, double> at = runChild(self, {"--child", "full"});
        const auto span = [&](const char* from, const char* to) { return at[to] - at[from]; };
        for (const auto& [key, value] : std::map<std::string, double>{
                 {"total", at["painted"]},
                 {"main", at["main"]},
                 {"application", span("main", "application")},
                 {"form", span("application", "conversion")},
                 {"objects", span("application", "objects")},
                 {"setupui", span("objects", "form")},
                 {"setup", span("form", "conversion")},
                 {"conversion", span("conversion", "table")},
                 {"table", span("table", "load")},
                 {"load", span("load", "csv")},
                 {"csv", span("csv", "loaded")},
                 {"work", span("conversion", "loaded")},
                 {"show", span("constructed", "painted")},
                 {"failures", at["failures"]},
             })
            full[key].push_back(value);
        std::map<std::string, double> n = runChild(self, {"--child", "naive"});
        naive["total"].push_back(n["end"] - n["start"]);
        std::map<std::string, double> v = runChild(self, {"--child", "save"});
        saves["total"].push_back(v["repainted"] - v["press"]);
        saves["after"].push_back(v["repainted"] - v["answered"]);
    }
    const double bareMs = median(bare["painted"]);
    const double workMs = median(full["work"]);
    auto m = [&](const char* key) { return median(full[key]); };
    const bool met = workMs <= 1.5 * bareMs;

    std::printf("KORVAL_IR start-up, fresh processes timed from their start (offscreen), medians of %d runs "
                "by turns, bench: %s\n",
                runs, qPrintable(source));
    std::printf("  bare window: Qt application + empty QwtPlot, first paint  %7.1f ms\n", bareMs);
    std::printf(
        "  KORVAL_IR up to the first paint of its window            %7.1f ms  (%.2f x the bare window)\n",
        m("total"), bareMs > 0 ? m("total") / bareMs : 0.0);
    std::printf("    process start to main() (loading the libraries)        %7.1f ms\n", m("main"));
    std::printf("    application, translations                              %7.1f ms\n", m("application"));
    std::printf("    form, plot set-up                                      %7.1f ms\n", m("form"));
    std::printf("      window and plot objects                              %7.1f ms\n", m("objects"));
    std::printf("      form (setupUi)                                       %7.1f ms\n", m("setupui"));
    std::printf("      print icon, poll thread, plot set-up                 %7.1f ms\n", m("setup"));
    std::printf("    start-up work                                          %7.1f ms\n", workMs);
    std::printf("      ten conversions                                      %7.1f ms\n", m("conversion"));
    std::printf("      value table creation                                 %7.1f ms\n", m("table"));
    std::printf("      load into the arrays and the table                   %7.1f ms\n", m("load"));
    std::printf("      CSV                                                  %7.1f ms\n", m("csv"));
    std::printf("    showing the window                                     %7.1f ms\n", m("show"));
    std::printf("  for comparison: naive 1976 x 14 fill and CSV             %7.1f ms\n",
                median(naive["total"]));
    std::printf("  budget: start-up work at most 1.5 x the bare window: %.2f x  %s\n",
                bareMs > 0 ? workMs / bareMs : 0.0, met ? "met" : "NOT MET");
    std::printf("\"Sauver\" on 20.JDX, stored already, to the repaint of the plot window with the new "
                "spectrum, medians of %d runs\n",
                runs);
    std::printf("  figure: \"Sauver\" to repainted plot (question answered as soon as shown)  %7.1f ms\n",
                median(saves["total"]));
    std::printf("    from the answer: save, ten conversions, load, CSV, replot           %7.1f ms\n",
                median(saves["after"]));
    if (m("failures") > 0)
        std::printf("  note: %.0f of the ten conversions failed; the load read the generated text files\n",
                    m("failures"));
    return 0;
}
