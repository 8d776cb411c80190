/*
 * Builds the main window at fixed positions and runs its commands. A click reaches a small slot,
 * which hands the work to RunCommand so that a failure ends in an error box. Extract turns the
 * named index into a page, shows it in HTMLMemo and keeps its exact bytes in page_. Save then
 * chooses between those bytes and the viewer's text by looking at page_ and the document's
 * modified flag, so the two must change together. The browse buttons only fill in the path boxes,
 * which extract() and save() read afresh on each run.
 */
#include "app/HTMLMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <limits>

#include "about/About.h"
#include "about/FormLayout.h"
#include "app/BrowseDialog.h"
#include "app/CompiledHelpMessage.h"
#include "app/Messages.h"
#include "app/PageFile.h"
#include "app/PageViewer.h"
#include "app/SkinEngine.h"

namespace quorvel {

namespace {

// All three texts go in through one arg call, so a "%1" inside one of them is not replaced in
// turn.
QString NotInCharsetText(const QString &what, PageCharset charset, const QString &remedy) {
    return QStringLiteral(
               "%1 contains characters that cannot be written in the character set of this page (%2).  %3")
        .arg(what, CharsetName(charset), remedy);
}

}  // namespace

// CustomizeWindowHint drops the default decorations, leaving just the title, system menu and close
// button listed here. The controls must exist before the tab order and the connections further
// down use them.
TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setFont(FormFont(SansSerifFaces(), 11, true));
    // The fixed layout fills this size: the Exit button ends at 512 + 99 = 611 across and 400 + 25
    // = 425 down, leaving margins of 7 and 8 pixels. Moving or widening a control means checking
    // these sums again.
    setFixedSize(618, 433);

    // clang-format off
    //                                name        left top  width height caption
    Label1        = PlaceLabel(this, "Label1",    8,   16,  0,    0,     QStringLiteral("HTML Title :"));
    Label2        = PlaceLabel(this, "Label2",    8,   56,  0,    0,     QStringLiteral("HHK File Location :"));
    Label3        = PlaceLabel(this, "Label3",    8,   88,  0,    0,     QStringLiteral("Output Location :"));
    Label4        = PlaceLabel(this, "Label4",    8,   128, 0,    0,     QStringLiteral("Generated HTML"));
    //                                              name         left top  width height
    edTitle       = Place(new QLineEdit(this),      "edTitle",   128, 16,  457,  21);
    edHHKFile     = Place(new QLineEdit(this),      "edHHKFile", 128, 56,  457,  21);
    edOutput      = Place(new QLineEdit(this),      "edOutput",  128, 88,  457,  21);
    HTMLMemo      = Place(new QPlainTextEdit(this), "HTMLMemo",  8,   144, 601,  249);
    //                                 name             left top  width height caption
    btnExtract    = PlaceButton(this, "btnExtract",    176, 400, 161,  25,    QStringLiteral("&Extract HTML"));
    btnSave       = PlaceButton(this, "btnSave",       344, 400, 155,  25,    QStringLiteral("&Save HTML to File"));
    btnExit       = PlaceButton(this, "btnExit",       512, 400, 99,   25,    QStringLiteral("E&xit"));
    btnAbout      = PlaceButton(this, "btnAbout",      8,   400, 75,   25,    QStringLiteral("&About"));
    // Each browse button starts one pixel after its box, which ends at 128 + 457 = 585, and stands
    // one pixel above and below it.
    btnHHKBrowse  = PlaceButton(this, "btnHHKBrowse",  586, 55,  25,   23,    QString());
    btnHTMLBrowse = PlaceButton(this, "btnHTMLBrowse", 586, 87,  25,   23,    QString());
    // clang-format on

    for (QLabel *label : {Label1, Label2, Label3, Label4}) FitToText(label);
    // No button is the window's default: Enter presses whichever button has the focus.
    for (QPushButton *button : {btnExtract, btnSave, btnExit, btnAbout, btnHHKBrowse, btnHTMLBrowse}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // QLineEdit cuts its text at 32767 characters by default; a path or title shortened that way
    // would be used without notice.
    for (QLineEdit *box : {edTitle, edHHKFile, edOutput}) box->setMaxLength(std::numeric_limits<int>::max());
    // Wrapping is for display only and puts no line breaks in the text that save() reads. With it
    // on, the horizontal scroll bar is not needed.
    HTMLMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    HTMLMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HTMLMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Otherwise Tab would type a tab character into the viewer and the tab order below would stop
    // there.
    HTMLMemo->setTabChangesFocus(true);

    const QIcon browseGlyph(QStringLiteral(":/skin/browse.png"));
    // These buttons show an icon and have no caption, so a screen reader needs a name from here.
    btnHHKBrowse->setAccessibleName(QStringLiteral("Browse for the HHK file"));
    btnHTMLBrowse->setAccessibleName(QStringLiteral("Browse for the output file"));
    for (QPushButton *browse : {btnHHKBrowse, btnHTMLBrowse}) {
        browse->setIcon(browseGlyph);
        browse->setIconSize(QSize(16, 16));
    }

    QWidget *tabOrder[] = {edTitle, edHHKFile, edOutput, HTMLMemo,     btnExtract,
                           btnSave, btnExit,   btnAbout, btnHHKBrowse, btnHTMLBrowse};  // the order of Tab
    // Each call places the second control right after the first, so the pairs must be linked from
    // the front of the list to its end.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    edTitle->setFocus();

    // Both dialogs live as long as the window, because each remembers its own last choice between
    // openings.
    OpenDialog1 = new BrowseDialog(this, QFileDialog::AcceptOpen);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    SaveDialog1 = new BrowseDialog(this, QFileDialog::AcceptSave);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    // A name typed in the dialog without an extension gets this one: "page" comes back as
    // "page.htm". A path typed straight into edOutput is left as it is.
    SaveDialog1->setDefaultSuffix(QStringLiteral("htm"));

    suiSkinEngine1 = new TsuiSkinEngine(this);
    suiSkinEngine1->setObjectName(QStringLiteral("suiSkinEngine1"));

    connect(btnExtract, &QPushButton::clicked, this, &TForm1::btnExtractClick);
    connect(btnSave, &QPushButton::clicked, this, &TForm1::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TForm1::btnExitClick);
    connect(btnAbout, &QPushButton::clicked, this, &TForm1::btnAboutClick);
    connect(btnHHKBrowse, &QPushButton::clicked, this, &TForm1::btnHHKBrowseClick);
    connect(btnHTMLBrowse, &QPushButton::clicked, this, &TForm1::btnHTMLBrowseClick);

    const QRect screenArea = screen()->availableGeometry();
    // The centre of a 618 by 433 window is (308, 216). On a free area of 1920 by 1080 at the
    // origin, whose centre is (959, 539), the window goes to (651, 323).
    move(screenArea.center() - rect().center());
}

// Shortcuts without Alt work only while a button has the focus, so letters and Enter in the text
// controls are never taken as commands.
void TForm1::keyPressEvent(QKeyEvent *event) {
    // Buttons pass on the keys they do not use. While one has the focus, Enter presses it and a
    // caption's underlined letter works without Alt.
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    // Shift is ignored, and so is the keypad flag that the keypad's Enter carries. Ctrl, Alt or
    // Meta makes the key not plain.
    const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (focused && plain) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            focused->click();
            return;
        }
        // QKeySequence::mnemonic gives Alt+S for "&Save HTML to File", so the plain key is given
        // Alt before comparing. A button with no caption yields an empty sequence, which never
        // matches.
        const QKeySequence mnemonic(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
        for (QPushButton *button : findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->isEnabled() && QKeySequence::mnemonic(button->text()) == mnemonic) {
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm1::btnHHKBrowseClick() {
    RunCommand(this, [this] {
        // Setting the filters again makes every opening start on the first one, whichever was
        // picked last time.
        OpenDialog1->setNameFilters({QStringLiteral("HHK Files (*.hhk)"),
                                     QStringLiteral("Compiled Help Files (*.chm)"),
                                     QStringLiteral("All Files (*)")});
        OpenDialog1->setWindowTitle(QStringLiteral("HHK File"));
        if (const std::optional<QString> chosen = OpenDialog1->run()) edHHKFile->setText(*chosen);
    });
}

void TForm1::btnHTMLBrowseClick() {
    RunCommand(this, [this] {
        SaveDialog1->setNameFilter(QStringLiteral("HTML Files (*.htm *.html)"));
        SaveDialog1->setWindowTitle(QStringLiteral("HTML File"));
        if (const std::optional<QString> chosen = SaveDialog1->run()) edOutput->setText(*chosen);
    });
}

void TForm1::btnExitClick() {
    RunCommand(this, [] { QCoreApplication::quit(); });
}

void TForm1::btnAboutClick() {
    RunCommand(this, [this] {
        auto *form = new TForm2(this);
        // The form is deleted when it closes, so it must be on the heap and must not be touched
        // after exec() returns.
        form->setAttribute(Qt::WA_DeleteOnClose);
        suiSkinEngine1->registerForm(form);
        form->exec();
    });
}

void TForm1::btnExtractClick() {
    RunCommand(this, [this] { extract(); });
}

// Checks the path, composes the page, then shows it. Each failure on the way gets its own warning
// and returns, leaving page_ and the viewer alone until showPage runs.
void TForm1::extract() {
    const QString path = edHHKFile->text();
    if (path.isEmpty()) {
        ShowWarning(this,
                    QStringLiteral("There is no HHK file specified.  Please select a file and try again."));
        return;
    }
    // A relative path is looked up from the current folder, which a choice in either browse dialog
    // changes.
    const QFileInfo file(path);
    if (!file.exists() || file.isDir()) {
        ShowWarning(this, QStringLiteral(
                              "The HHK file specified does not exist.  Please select a file and try again."));
        return;
    }
    const QString inUse =
        QStringLiteral("The file [%1] is currently in use.  Please close the file and try again.").arg(path);

    // The viewer keeps its text until the file has been read and its page composed.
    std::optional<ExtractedPage> page;
    // TextNotInCharset is itself a std::exception, so its handler must come before the general
    // one. The cursor object is destroyed before a handler runs, so no warning opens under a wait
    // cursor.
    try {
        const WaitCursor busy;
        page = ExtractPage(path, edTitle->text());
    } catch (const TextNotInCharset &unwritable) {
        // The path is encoded only when the title is empty, so typing a title removes the need for
        // it and cures that failure.
        ShowWarning(this, unwritable.InTitle()
                              ? NotInCharsetText(QStringLiteral("The title"), unwritable.Charset(),
                                                 QStringLiteral("Please change the title and try again."))
                              : NotInCharsetText(QStringLiteral("The HHK file path"), unwritable.Charset(),
                                                 QStringLiteral("Please type a title and try again.")));
        return;
    } catch (const IndexReadError &error) {
        // An ordinary index file yields no message of its own here and falls back to the in-use
        // text.
        ShowWarning(this, CompiledHelpMessage(path, error).value_or(inUse));
        return;
    } catch (const std::exception &) {
        ShowWarning(this, inUse);
        return;
    }
    try {
        const WaitCursor busy;
        // Every handler above returns, so page holds a value here.
        showPage(std::move(*page));
    } catch (const std::exception &) {
        ShowWarning(this, inUse);
    }
}

// page_ is emptied first, so if showing fails, Save cannot write the old page's bytes for whatever
// the viewer then holds. It is filled last, because ShowPage still reads the bytes from page.
void TForm1::showPage(ExtractedPage page) {
    page_.reset();
    ShowPage(*HTMLMemo, page.bytes, page.charset);
    page_ = std::move(page);
}

void TForm1::btnSaveClick() {
    RunCommand(this, [this] { save(); });
}

// The text is encoded before the overwrite question, so nobody agrees to replace a file with text
// that cannot be written.
void TForm1::save() {
    const QString path = edOutput->text();
    if (path.isEmpty()) {
        ShowWarning(this, QStringLiteral("There is no file specified to output to."));
        return;
    }
    // The viewer decides, not page_: once its text is cleared there is nothing to save, even
    // though the extracted bytes are still held.
    if (HTMLMemo->document()->isEmpty()) {
        ShowWarning(
            this, QStringLiteral(
                      "There is no text to save.  Please extract HTML text from an HHK file and try again."));
        return;
    }

    // Unedited, the page goes out byte for byte as extracted; edited or typed text is encoded in the
    // page's character set (UTF-8 when no page was extracted), each line ending in CR LF.
    std::optional<std::string> edited;
    // With no page_ this branch always runs, so when edited stays empty page_ is sure to hold a
    // page. Undoing every edit clears the modified flag, and the exact bytes are written again.
    if (!page_ || HTMLMemo->document()->isModified()) {
        const PageCharset charset = page_ ? page_->charset : PageCharset::Utf8;
        {
            const WaitCursor busy;
            // toRawText keeps no-break spaces, which toPlainText would turn into ordinary ones.
            // Its paragraphs are parted by U+2029 rather than a newline.
            edited = ViewerTextToPageBytes(HTMLMemo->document()->toRawText(), charset);
        }
        if (!edited) {
            ShowWarning(this,
                        NotInCharsetText(QStringLiteral("The text"), charset,
                                         QStringLiteral("Please remove those characters and try again.")));
            return;
        }
    }

    if (OutputFileExists(path) &&
        !AskConfirmation(this,
                         QStringLiteral("The file already exists.  Do you want to overwrite this file?")))
        return;
    {
        // A failed write leaves through the error report, after the cursor is back.
        const WaitCursor busy;
        // Both choices are existing strings, so the page is not copied, and the view stays valid
        // throughout the call.
        writePage(path, edited ? *edited : page_->bytes);
    }
    ShowInformation(this, QStringLiteral("The file has been saved."));
}

// An exception from here passes through save() to RunCommand, skipping the message that the file
// has been saved.
void TForm1::writePage(const QString &path, std::string_view bytes) {
    WritePageFile(path, bytes);
}

}  // namespace quorvel
