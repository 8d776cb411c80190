// Putting a page's text into the viewer, quickly enough that a large page appears at once.
#pragma once

#include <QString>

class QPlainTextEdit;

namespace quorvel {

// Replaces the viewer's text with text (lines ending in LF, as PageToViewerText gives them), as one
// change the user cannot undo and that leaves the viewer unmodified, with the caret and the view at the
// top.
void ShowViewerText(QPlainTextEdit &viewer, QString text);

}  // namespace quorvel
