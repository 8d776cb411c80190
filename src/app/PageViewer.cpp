#include "app/PageViewer.h"

#include <QPlainTextEdit>

namespace quorvel {

void ShowViewerText(QPlainTextEdit &viewer, QString text) {
    viewer.setPlainText(text);
    viewer.moveCursor(QTextCursor::Start);
    viewer.ensureCursorVisible();
}

}  // namespace quorvel
