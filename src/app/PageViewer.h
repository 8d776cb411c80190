// Putting a page into the viewer, quickly enough that a large page appears at once.
#pragma once

#include <string_view>

#include "app/PageText.h"

class QPlainTextEdit;

namespace quorvel {

// Replaces the viewer's text with the page's characters, each CR LF a line break (as PageToViewerText
// reads them), as one change the user cannot undo and that leaves the viewer unmodified, with the caret
// and the view at the top.
void ShowPage(QPlainTextEdit &viewer, std::string_view bytes, PageCharset charset);

}  // namespace quorvel
