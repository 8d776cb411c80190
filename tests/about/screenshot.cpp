// Renders docs/screenshots/about-window.png: the About window as the About command opens it,
// skinned. Run under a real X server (xvfb-run -a), from the source folder:
//   build/tests/about/quorvel_about_screenshot docs/screenshots/about-window.png
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "about/Artwork.h"
#include "app/HTMLMain.h"

using namespace quorvel;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setWindowIcon(QuorvelIcon());
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvel_about_screenshot OUTPUT.png\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    TForm1 form;
    form.show();
    int status = 1;
    QTimer::singleShot(300, [&] {
        QTimer::singleShot(400, [&] {
            if (QWidget *about = QApplication::activeModalWidget()) {
                if (about->grab().save(out)) status = 0;
                about->close();
            }
            app.quit();
        });
        form.findChild<QPushButton *>(QStringLiteral("btnAbout"))->click();
    });
    QApplication::exec();
    return status;
}
