#include "app/PageViewer.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace quorvel {

namespace {

// A paragraph of the viewer ends after this many lines, or sooner once it holds this many characters:
// few enough paragraphs that the document takes a large page quickly, short enough that laying out the
// one being shown or edited stays instant.
constexpr int kLinesPerParagraph = 64;
constexpr qsizetype kCharactersPerParagraph = 8192;

// The text document's cost is per paragraph rather than per character: a page of a hundred thousand
// lines takes it several times longer as that many paragraphs than as paragraphs of many lines. So most
// line feeds become line separators, which the viewer shows, moves over and deletes like any line
// break, and which Save writes as CR LF like the rest.
void JoinLinesIntoParagraphs(QString &text) {
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *const end = begin + text.size();
    const char16_t *paragraph = begin;
    int lines = 0;
    for (char16_t *c = begin; c != end; ++c) {
        if (*c != u'\n') continue;
        if (++lines == kLinesPerParagraph || c - paragraph >= kCharactersPerParagraph) {
            *c = QChar::ParagraphSeparator;
            paragraph = c + 1;
            lines = 0;
        } else {
            *c = QChar::LineSeparator;
        }
    }
}

}  // namespace

void ShowPage(QPlainTextEdit &viewer, std::string_view bytes, PageCharset charset) {
    QString text = PageToViewerText(bytes, charset);
    JoinLinesIntoParagraphs(text);
    QTextDocument &document = *viewer.document();
    // Loading a page is not an edit to undo; turning undo off also forgets the previous page's edits.
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    document.clear();
    cursor.insertText(text);
    // The viewer counts a paragraph it has not laid out yet as one line. Its real count of lines keeps
    // the scroll bar true to the page before the user has scrolled through it. With no LF left there is
    // no CR LF for the document to fold, so its positions are those of text.
    Q_ASSERT(document.characterCount() == text.size() + 1);
    const QChar *const characters = text.constData();
    for (QTextBlock paragraph = document.begin(); paragraph.isValid(); paragraph = paragraph.next()) {
        const QChar *const start = characters + paragraph.position();
        const auto breaks = std::count(start, start + paragraph.length() - 1, QChar(QChar::LineSeparator));
        paragraph.setLineCount(static_cast<int>(breaks) + 1);
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(true);
    document.setModified(false);
    viewer.moveCursor(QTextCursor::Start);
    viewer.ensureCursorVisible();
}

}  // namespace quorvel
