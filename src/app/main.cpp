// Quorvel: turns an HTML Help keyword index into an HTML page.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "about/Artwork.h"
#include "app/HTMLMain.h"

namespace {

// Without a display Qt stops with a long message about platform plugins; say plainly what to do.
bool HasDisplay(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char *argv[]) {
    if (!HasDisplay(argc, argv)) {
        std::fputs(
            "quorvel: no display to show the window on (DISPLAY is not set).\n"
            "Run it on a desktop, under a virtual X server (xvfb-run -a quorvel), or headless\n"
            "with QT_QPA_PLATFORM=offscreen. hhk2html converts an index without a window.\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setWindowIcon(quorvel::QuorvelIcon());
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(quorvel::AppId());
    quorvel::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
