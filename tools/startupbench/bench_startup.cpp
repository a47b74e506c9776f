// Start-up of KORVAL_IR on the demo bench, measured inside fresh processes: the whole start-up up
// to the shown window, the start-up work within it (ten conversions, value table, load into the
// arrays and the table, CSV), and for comparison the bare cost of a Qt application showing an
// empty QwtPlot, and a naive fill of the table with its CSV.
//
// bench_startup [runs]        runs the measurements (default 15 runs of each) and prints medians
// bench_startup --child MODE  one measurement in this process (MODE bare, full or naive)
#include "dataset/catalogue.h"
#include "shell/qttranslations.h"
#include "shell/startuptrace.h"
#include "shell/velmont.h"
#include "tools/jdxencode/jdxencode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextStream>
#include <QWindow>
#include <qwt_plot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
Clock::time_point processStart;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::vector<std::pair<std::string, double>> marks;
void recordMark(const char* stage)
{
    marks.emplace_back(stage, msSince(processStart));
}

// Waits until the window has been exposed and has painted itself once.
class FirstPaint : public QObject
{
  public:
    explicit FirstPaint(QWidget* w) : widget(w) { w->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    void wait()
    {
        while (!(painted && widget->windowHandle() && widget->windowHandle()->isExposed()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

  private:
    QWidget* widget;
    bool painted = false;
};

int childBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QwtPlot plot;
    plot.resize(600, 600);
    FirstPaint paint(&plot);
    plot.show();
    paint.wait();
    std::printf("total %.3f\n", msSince(processStart));
    return 0;
}

int childFull(int argc, char** argv)
{
    // What main() does (the images register themselves when linked in), with the stage marks of
    // the constructor recorded.
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_NativeWindows, true);
    installQtFrenchTranslations(app);
    recordMark("application");
    startupMark = recordMark;
    VelMont window;
    startupMark = nullptr;
    recordMark("constructed");
    FirstPaint paint(&window);
    window.show();
    paint.wait();
    const double total = msSince(processStart);
    std::map<std::string, double> at(marks.begin(), marks.end());
    std::printf("total %.3f\n", total);
    std::printf("application %.3f\n", at["application"]);
    std::printf("form %.3f\n", at["conversion"] - at["application"]);
    std::printf("objects %.3f\n", at["objects"] - at["application"]);
    std::printf("setupui %.3f\n", at["form"] - at["objects"]);
    std::printf("setup %.3f\n", at["conversion"] - at["form"]);
    std::printf("conversion %.3f\n", at["table"] - at["conversion"]);
    std::printf("table %.3f\n", at["load"] - at["table"]);
    std::printf("load %.3f\n", at["csv"] - at["load"]);
    std::printf("csv %.3f\n", at["loaded"] - at["csv"]);
    std::printf("rest %.3f\n", at["constructed"] - at["loaded"]);
    std::printf("show %.3f\n", total - at["constructed"]);
    std::printf("work %.3f\n", at["loaded"] - at["conversion"]);
    const auto* console = window.findChild<QTextBrowser*>(QStringLiteral("textBrowser_2"));
    std::printf("failures %d\n", console ? int(console->toPlainText().count("Erreur enregistrement")) : -1);
    return 0;
}

// A 1976 x 14 model filled cell by cell with a view attached, and its CSV through QString.
int childNaive(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto start = Clock::now();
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
    std::printf("total %.3f\n", msSince(start));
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

std::map<std::string, double> runChild(const std::string& self, const char* mode)
{
    std::map<std::string, double> figures;
    const std::string command = "'" + self + "' --child " + mode + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return figures;
    char name[64];
    double value = 0;
    while (std::fscanf(pipe, "%63s %lf", name, &value) == 2)
        figures[name] = value;
    pclose(pipe);
    return figures;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    processStart = Clock::now();
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        const std::string mode = argv[2];
        if (mode == "bare")
            return childBare(argc, argv);
        if (mode == "full")
            return childFull(argc, argv);
        if (mode == "naive")
            return childNaive(argc, argv);
        return 2;
    }
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char selfPath[4096];
    const ssize_t length = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    if (length <= 0)
        return 1;
    const std::string self(selfPath, size_t(length));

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

    std::map<std::string, std::vector<double>> bare, full, naive;
    runChild(self, "full"); // warms the caches
    runChild(self, "bare");
    for (int r = 0; r < runs; ++r) {
        for (auto& [key, value] : runChild(self, "bare"))
            bare[key].push_back(value);
        for (auto& [key, value] : runChild(self, "full"))
            full[key].push_back(value);
        for (auto& [key, value] : runChild(self, "naive"))
            naive[key].push_back(value);
    }
    const double bareMs = median(bare["total"]);
    const double totalMs = median(full["total"]);
    const double workMs = median(full["work"]);
    auto m = [&](const char* key) { return median(full[key]); };

    std::printf("KORVAL_IR start-up, median of %d runs in fresh processes (offscreen), bench: %s\n", runs,
                qPrintable(source));
    std::printf("  bare cost: QApplication + empty QwtPlot shown   %7.1f ms\n", bareMs);
    std::printf("  whole start-up up to the shown window          %7.1f ms  (%.2f x bare; goal <= 2)\n",
                totalMs, bareMs > 0 ? totalMs / bareMs : 0.0);
    std::printf("    application, translations                    %7.1f ms\n", m("application"));
    std::printf("    form, plot set-up                            %7.1f ms\n", m("form"));
    std::printf("      window and plot objects                    %7.1f ms\n", m("objects"));
    std::printf("      form (setupUi)                             %7.1f ms\n", m("setupui"));
    std::printf("      print icon, poll thread, plot set-up       %7.1f ms\n", m("setup"));
    std::printf("    start-up work                                %7.1f ms  (%.2f x bare; goal <= 1)\n",
                workMs, bareMs > 0 ? workMs / bareMs : 0.0);
    std::printf("      ten conversions                            %7.1f ms\n", m("conversion"));
    std::printf("      value table creation                       %7.1f ms\n", m("table"));
    std::printf("      load into the arrays and the table         %7.1f ms\n", m("load"));
    std::printf("      CSV                                        %7.1f ms\n", m("csv"));
    std::printf("    showing the window                           %7.1f ms\n", m("show"));
    std::printf("  for comparison: naive 1976 x 14 fill and CSV   %7.1f ms\n", median(naive["total"]));
    if (m("failures") > 0)
        std::printf("  note: %.0f of the ten conversions failed (reader not built in); the load read the "
                    "generated text files\n",
                    m("failures"));
    return 0;
}
