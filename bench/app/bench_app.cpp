// Times the window against the core it calls: the core's conversion of an index alone, then the
// Extract command from the button press until the page is painted in the viewer with the caret at
// the top, and where that time goes, step by step; and, in a fresh process, the time from start to the
// window's first paint.
//   gen_index 10000000 > /tmp/10mb.hhk && bench_app /tmp/10mb.hhk
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/HTMLMain.h"
#include "app/PageExtract.h"
#include "app/PageViewer.h"
#include "index/Convert.h"
#include "index/source/IndexSource.h"

namespace {

constexpr int kRuns = 5;

double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Quits, printing a line, at the first paint of the watched window.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            std::puts("painted");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

int ShowWindowUntilFirstPaint(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    quorvel::TForm1 form;
    FirstPaint watcher;
    form.installEventFilter(&watcher);
    form.show();
    return QApplication::exec();
}

double StartupToFirstPaintMs(const QString &self) {
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(self, {QStringLiteral("--first-paint")});
    child.waitForReadyRead(10000);
    const double ms = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return ms;
}

}  // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && std::string_view(argv[1]) == "--first-paint")
        return ShowWindowUntilFirstPaint(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_app INDEX.hhk\n");
        return 2;
    }
    const std::string path = argv[1];
    QApplication app(argc, argv);

    std::vector<double> core, window, startup;
    std::size_t indexBytes = 0, pageBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const std::string index = quorvel::ReadIndexFile(path);
        const std::string page = quorvel::ConvertIndexBytes(index, "", path);
        core.push_back(clock.nsecsElapsed() / 1e6);
        indexBytes = index.size();
        pageBytes = page.size();
    }

    quorvel::TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    form.findChild<QLineEdit *>(QStringLiteral("edHHKFile"))->setText(QString::fromStdString(path));
    auto *extract = form.findChild<QPushButton *>(QStringLiteral("btnExtract"));
    auto *viewer = form.findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        extract->click();
        viewer->viewport()->repaint();
        window.push_back(clock.nsecsElapsed() / 1e6);
        if (viewer->textCursor().position() != 0) std::fprintf(stderr, "caret not at the top\n");
    }

    // Extract's steps one at a time, as the window takes them.
    std::vector<double> convert, fill, paint;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const quorvel::ExtractedPage page = quorvel::ExtractPage(QString::fromStdString(path), QString());
        convert.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        quorvel::ShowPage(*viewer, page.bytes, page.charset);
        fill.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        viewer->viewport()->repaint();
        paint.push_back(clock.nsecsElapsed() / 1e6);
    }

    for (int run = 0; run < kRuns; ++run)
        startup.push_back(StartupToFirstPaintMs(QCoreApplication::applicationFilePath()));

    const double coreMs = Median(core), windowMs = Median(window);
    std::printf("index %.1f MB, page %.1f MB, %d lines in %d paragraphs in the viewer (median of %d runs)\n",
                indexBytes / 1e6, pageBytes / 1e6, viewer->document()->lineCount(),
                viewer->document()->blockCount(), kRuns);
    std::printf("core conversion (read + convert)      %8.1f ms\n", coreMs);
    std::printf("Extract until the page is shown       %8.1f ms   goal <= 3 x core + 300 = %.1f ms\n",
                windowMs, 3 * coreMs + 300);
    std::printf("  of which: reading and converting      %8.1f ms\n", Median(convert));
    std::printf("            decoding into the viewer    %8.1f ms\n", Median(fill));
    std::printf("            painting                    %8.1f ms\n", Median(paint));
    std::printf("start to first paint of the window    %8.1f ms   goal < 300 ms\n", Median(startup));
    return 0;
}
