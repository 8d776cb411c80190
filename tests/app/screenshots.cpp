// Renders the pictures in docs/screenshots: the main window after an Extract of the sample index, a
// warning box and the open dialog. Run under a real X server (xvfb-run -a), from the source folder:
//   build/tests/app/quorvel_screenshots examples/sample.hhk docs/screenshots
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "about/Artwork.h"
#include "app/HTMLMain.h"

using namespace quorvel;

namespace {

// Saves the modal box or dialog that opens after trigger runs, then closes it.
void SaveModal(const QString &file, const std::function<void()> &trigger) {
    QTimer::singleShot(400, [file] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) return;
        modal->grab().save(file);
        modal->close();
    });
    trigger();
}

}  // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setWindowIcon(QuorvelIcon());
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvel_screenshots INDEX.hhk OUTPUT_FOLDER\n");
        return 2;
    }
    const QString index = QString::fromLocal8Bit(argv[1]);
    const QDir out(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());

    TForm1 form;
    form.show();
    auto *hhk = form.findChild<QLineEdit *>(QStringLiteral("edHHKFile"));
    auto *extract = form.findChild<QPushButton *>(QStringLiteral("btnExtract"));
    hhk->setText(index);
    form.findChild<QLineEdit *>(QStringLiteral("edTitle"))->setText(QStringLiteral("Stellar Notes Index"));
    form.findChild<QLineEdit *>(QStringLiteral("edOutput"))
        ->setText(QStringLiteral("stellar-notes-index.htm"));
    extract->click();
    QTimer::singleShot(300, [&] {
        form.grab().save(out.filePath(QStringLiteral("main-window.png")));
        hhk->clear();
        SaveModal(out.filePath(QStringLiteral("warning.png")), [&] { extract->click(); });
        // The dialog opens in the current folder: show the one holding the index.
        QDir::setCurrent(QFileInfo(index).absolutePath());
        SaveModal(out.filePath(QStringLiteral("file-dialog.png")),
                  [&] { form.findChild<QPushButton *>(QStringLiteral("btnHHKBrowse"))->click(); });
        app.quit();
    });
    return QApplication::exec();
}
