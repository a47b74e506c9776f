// screenshot OUT.png [DATA_DIR]: opens the acquisition window on a copy of the demo bench (or of the
// JCAMP-DX files of DATA_DIR), shows the solvent and the difference spectrum of solution C with peak
// finding on, and saves the plot window as a PNG picture.
#include "shell/qttranslations.h"
#include "shell/velmont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(korval);
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_NativeWindows, true);
    installQtFrenchTranslations(app);

    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: screenshot OUT.png [DATA_DIR]\n");
        return 2;
    }
    const QString output = QFileInfo(args[1]).absoluteFilePath();
    const QString source =
        QFileInfo(args.size() > 2 ? args[2] : QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data"))
            .absoluteFilePath();

    // The window works on data/ of its working folder: give it a copy, so that the conversion's
    // text files and the CSV land in a throw-away folder.
    QTemporaryDir bench;
    if (!bench.isValid() || !QDir(bench.path()).mkdir("data")) {
        std::fprintf(stderr, "screenshot: cannot create a working folder\n");
        return 1;
    }
    const QStringList spectra = QDir(source).entryList({"*.JDX", "*.jdx"}, QDir::Files);
    if (spectra.isEmpty()) {
        std::fprintf(stderr, "screenshot: no JCAMP-DX file in %s\n", qPrintable(source));
        return 1;
    }
    for (const QString& name : spectra)
        QFile::copy(source + "/" + name, bench.path() + "/data/" + name);
    QDir::setCurrent(bench.path());

    int result = 1;
    {
        VelMont window;
        window.show();
        const auto click = [&window](const char* name) {
            if (auto* button = window.findChild<QPushButton*>(QLatin1String(name)))
                button->click();
        };
        click("pushButton_6"); // the solvent
        click("pushButton_4"); // solution A minus the solvent
        click("pushButton");   // peak finding on
        // The plot is a top-level window of its own.
        QWidget* plot = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window && top->inherits("QwtPlot"))
                plot = top;
        if (!plot)
            return 1;
        plot->show();
        plot->raise();
        // Grab once the windows are mapped and painted.
        QTimer::singleShot(800, [&] {
            const QPixmap picture = plot->grab();
            if (picture.save(output, "PNG"))
                result = 0;
            else
                std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(output));
            QApplication::quit();
        });
        QApplication::exec();
    }
    return result;
}
