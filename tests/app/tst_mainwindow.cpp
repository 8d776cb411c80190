// The main window as a user meets it: its controls, keys, browse dialogs, message boxes, the wait
// cursor and the error report.
#include <sys/stat.h>

#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Fixtures.h"
#include "ModalBox.h"
#include "about/About.h"
#include "app/HTMLMain.h"
#include "app/Messages.h"

using namespace quorvel;

namespace {

// Qt returns null when no override cursor is set, which is reported as "normal". Any shape but the
// wait cursor gives "other", so it fails a comparison instead of passing for one of the expected
// states.
QString CursorNow() {
    const QCursor *cursor = QApplication::overrideCursor();
    if (!cursor) return QStringLiteral("normal");
    return cursor->shape() == Qt::WaitCursor ? QStringLiteral("wait") : QStringLiteral("other");
}

// The window with a look in at the moments its commands work: as the page is shown and written.
class WatchedForm : public TForm1 {
public:
    // The viewer already exists here because the TForm1 base is built first. textChanged is
    // delivered directly, during the change itself, so the entry records the cursor at that moment
    // and not after the command has ended.
    explicit WatchedForm(QStringList &log) : log_(log) {
        connect(findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo")), &QPlainTextEdit::textChanged, this,
                [this] { log_ << QStringLiteral("showing the page: ") + CursorNow(); });
    }

protected:
    // Logs before calling the base, so a write that fails still leaves its entry. The "Save that
    // fails" row depends on this order.
    void writePage(const QString &path, std::string_view bytes) override {
        log_ << QStringLiteral("writing: ") + CursorNow();
        TForm1::writePage(path, bytes);
    }

private:
    // Refers to the test's own list, which must outlive the form. waitCursorWhileWorking()
    // declares the list first, so it is destroyed last.
    QStringList &log_;
};

}  // namespace

// Exercises TForm1 from outside, by object name, with simulated keys and clicks. Commands that
// open a modal window block inside click() or exec(), so a ModalWatcher or BoxAnswerer is set up
// first and acts from within that nested loop; what it captured is compared after the command
// returns. init() gives each test a new, active window, on which the focus and key tests rely.
// Tests of the wait cursor build a WatchedForm of their own as well.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;

    template <typename T = QWidget>
    T *control(const char *name) const {
        // findChild matches the type as well as the name, so a control of another class is also
        // reported as missing. qFatal ends the whole run, which names the control instead of
        // crashing later on a null pointer.
        T *found = form_->findChild<T *>(QLatin1String(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }

    // Runs a browse command, handing its dialog to use. A window use leaves open is closed, so a
    // failed check fails the test rather than leaving a modal loop running.
    void browse(const char *button, const std::function<void(QFileDialog *)> &use) {
        // The watcher must be in place before the click below, which does not return until the
        // dialog has closed. That is also why callers can read the variables their lambda filled
        // as soon as browse() returns.
        ModalWatcher watcher([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) use(dialog);
            // A dialog that was accepted or rejected is already hidden, so this closes only one
            // that is still open, for example because the typed name was not accepted.
            if (modal->isVisible()) modal->close();
            return false;
        });
        control<QPushButton>(button)->click();
    }

    static void typeAndAccept(QFileDialog *dialog, const QString &name) {
        // "fileNameEdit" is the name Qt gives the box in its own file dialog. A native dialog has
        // no such child, so this works only with DontUseNativeDialog set.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The dialog may open with a name already filled in, and typed keys would be added to it.
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    // Runs once, before the first init(), so the name is set by the time any window is made.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quorvel")); }

    void init() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        // QApplication::focusWidget() is null until the window is active, and the key tests send
        // their keys there. If the wait fails, Qt Test does not run the test function.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void windowSettings() {
        QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(form_->size(), QSize(618, 433));
        // Equal minimum and maximum sizes mean the user cannot resize the window, so the fixed
        // positions in controls_data() hold.
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // pixelSize() returns -1 for a font set in points, so this checks the unit as well as the
        // size.
        QCOMPARE(form_->font().pixelSize(), 11);
        QVERIFY(form_->font().bold());
        const QRect screen = form_->screen()->availableGeometry();
        // Two pixels of slack cover the rounding of whole-number centres. Only the horizontal
        // position is checked.
        QVERIFY2(
            qAbs(form_->geometry().center().x() - screen.center().x()) <= 2,
            qPrintable(QStringLiteral("%1 %2").arg(form_->geometry().center().x()).arg(screen.center().x())));
        QCOMPARE(QApplication::focusWidget(), control("edTitle"));
    }

    // The kind is an exact class name, and "&" in a text marks the mnemonic letter that
    // keysPressButtons() uses. A button with empty text is expected to carry an icon instead.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");  // labels: only the position binds, they fit their text
        QTest::addColumn<QString>("text");
        QTest::newRow("Label1") << "Label1"
                                << "QLabel" << QRect(8, 16, 72, 13) << "HTML Title :";
        QTest::newRow("Label2") << "Label2"
                                << "QLabel" << QRect(8, 56, 112, 13) << "HHK File Location :";
        QTest::newRow("Label3") << "Label3"
                                << "QLabel" << QRect(8, 88, 100, 13) << "Output Location :";
        QTest::newRow("Label4") << "Label4"
                                << "QLabel" << QRect(8, 128, 98, 13) << "Generated HTML";
        QTest::newRow("edTitle") << "edTitle"
                                 << "QLineEdit" << QRect(128, 16, 457, 21) << "";
        QTest::newRow("edHHKFile") << "edHHKFile"
                                   << "QLineEdit" << QRect(128, 56, 457, 21) << "";
        QTest::newRow("edOutput") << "edOutput"
                                  << "QLineEdit" << QRect(128, 88, 457, 21) << "";
        QTest::newRow("HTMLMemo") << "HTMLMemo"
                                  << "QPlainTextEdit" << QRect(8, 144, 601, 249) << "";
        QTest::newRow("btnExtract") << "btnExtract"
                                    << "QPushButton" << QRect(176, 400, 161, 25) << "&Extract HTML";
        QTest::newRow("btnSave") << "btnSave"
                                 << "QPushButton" << QRect(344, 400, 155, 25) << "&Save HTML to File";
        QTest::newRow("btnExit") << "btnExit"
                                 << "QPushButton" << QRect(512, 400, 99, 25) << "E&xit";
        QTest::newRow("btnAbout") << "btnAbout"
                                  << "QPushButton" << QRect(8, 400, 75, 25) << "&About";
        // The browse buttons fit around their boxes. A box at x = 128 and 457 wide ends at column
        // 584, so a button at 586 leaves one free column; at y = 55 and 23 high it reaches one
        // pixel above and one below the box at 56 that is 21 high.
        QTest::newRow("btnHHKBrowse") << "btnHHKBrowse"
                                      << "QPushButton" << QRect(586, 55, 25, 23) << "";
        QTest::newRow("btnHTMLBrowse") << "btnHTMLBrowse"
                                       << "QPushButton" << QRect(586, 87, 25, 23) << "";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QWidget *widget = form_->findChild<QWidget *>(name);
        QVERIFY(widget);
        // Compares the exact class, so a subclass fails here although qobject_cast would accept
        // it.
        QCOMPARE(widget->metaObject()->className(), kind);
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(widget->pos(), geometry.topLeft());
            QCOMPARE(label->text(), text);
            // The caption fits, in the face really used, and stays clear of the boxes at x = 128.
            const QFontMetrics metrics(label->font());
            QVERIFY2(label->width() >= metrics.horizontalAdvance(text), qPrintable(label->font().toString()));
            QVERIFY(label->height() >= metrics.height());
            // QRect::right() is left + width - 1: a label at 8 that is 112 wide ends at 119, which
            // is clear of 128.
            QVERIFY(label->geometry().right() < 128);
            QCOMPARE(label->buddy(), nullptr);
            return;
        }
        QCOMPARE(widget->geometry(), geometry);
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->text(), text);
            // With no default button, Enter in a text box presses nothing, as the "Enter in a box"
            // row of keysPressButtons_data() expects.
            QVERIFY(!button->isDefault() && !button->autoDefault());
            // actualSize() gives an empty size for a missing icon and may give a smaller one than
            // asked, so equality shows that an icon of the full 16 by 16 is there.
            if (text.isEmpty())
                QCOMPARE(button->icon().actualSize(QSize(16, 16)), QSize(16, 16));
            else
                QVERIFY(button->width() >= button->sizeHint().width());
        }
    }

    void viewerSettings() {
        auto *memo = control<QPlainTextEdit>("HTMLMemo");
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!memo->isReadOnly());
        QVERIFY(memo->document()->isEmpty());
    }

    void tabOrder() {
        // The title box stands at both ends, so the ten Tab presses must go once round the ten
        // controls and come back to the start.
        const QStringList expected{"edTitle",      "edHHKFile",     "edOutput", "HTMLMemo",
                                   "btnExtract",   "btnSave",       "btnExit",  "btnAbout",
                                   "btnHHKBrowse", "btnHTMLBrowse", "edTitle"};
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < expected.size(); ++i) {
            // The key goes to whichever control has the focus at that moment. This includes the
            // viewer, which must pass the focus on and not take the Tab as text.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // Alt+letter anywhere, the bare letter while a button has the focus, Enter on the focused button.
    void keysPressButtons_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("warning");  // the box the press shows; empty: none
        // Nothing is filled in, so either command stops at its first warning. The text therefore
        // tells which button was pressed: this one belongs to Extract, the next to Save.
        const QString noFile =
            QStringLiteral("There is no HHK file specified.  Please select a file and try again.");
        const QString noOutput = QStringLiteral("There is no file specified to output to.");
        QTest::newRow("Alt+E in the title box")
            << "edTitle" << int(Qt::Key_E) << int(Qt::AltModifier) << noFile;
        QTest::newRow("Alt+S in the viewer")
            << "HTMLMemo" << int(Qt::Key_S) << int(Qt::AltModifier) << noOutput;
        QTest::newRow("E on a button") << "btnAbout" << int(Qt::Key_E) << int(Qt::NoModifier) << noFile;
        QTest::newRow("S on a button") << "btnExtract" << int(Qt::Key_S) << int(Qt::NoModifier) << noOutput;
        QTest::newRow("Enter on Extract")
            << "btnExtract" << int(Qt::Key_Return) << int(Qt::NoModifier) << noFile;
        // The Enter key of the number pad is a different key code from Return and carries the
        // keypad modifier, so it gets a row of its own.
        QTest::newRow("Enter on Save")
            << "btnSave" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << noOutput;
        QTest::newRow("E in a box types it") << "edTitle" << int(Qt::Key_E) << int(Qt::NoModifier) << "";
        QTest::newRow("Enter in a box") << "edTitle" << int(Qt::Key_Return) << int(Qt::NoModifier) << "";
        QTest::newRow("Esc on a button") << "btnExtract" << int(Qt::Key_Escape) << int(Qt::NoModifier) << "";
    }
    void keysPressButtons() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, warning);
        QWidget *target = form_->findChild<QWidget *>(focus);
        target->setFocus();
        BoxAnswerer answers({QStringLiteral("OK")});
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A mnemonic presses its button after a short animation. That nothing came of a key is shown by
        // Alt+S pressed after it: its box, which comes after anything the key set going, is the only one.
        if (warning.isEmpty()) {
            // The focus leaves the control under test, so Alt+S is sent from a button in each of
            // these rows.
            form_->findChild<QWidget *>(QStringLiteral("btnSave"))->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            QTRY_COMPARE(answers.Texts(),
                         QStringList{QStringLiteral("There is no file specified to output to.")});
        } else {
            // Waits with the event loop running, because a mnemonic's box opens only after
            // keyClick() has returned.
            QTRY_COMPARE(answers.Texts(), QStringList{warning});
        }
        // Matters most for the Esc row: Esc closes a dialog by default but must leave this window
        // open.
        QVERIFY(form_->isVisible());
    }

    void tabLeavesTheViewer() {
        auto *memo = control<QPlainTextEdit>("HTMLMemo");
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control("btnExtract"));
        // A plain text editor takes Tab as a character unless told to change focus, so the empty
        // document shows that the key was not typed as well.
        QVERIFY(memo->document()->isEmpty());
    }

    void altXEndsTheProgramWithUnsavedText_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+X") << int(Qt::AltModifier);
        QTest::newRow("X on a button") << int(Qt::NoModifier);
    }
    void altXEndsTheProgramWithUnsavedText() {
        QFETCH(int, modifiers);
        control<QPlainTextEdit>("HTMLMemo")->setPlainText(QStringLiteral("unsaved"));
        control("btnAbout")->setFocus();
        // The zero timer fires only once exec() below is running, since ending an event loop has
        // no effect before it has started. Capturing by reference works because exec() returns
        // before the locals go.
        QTimer::singleShot(0, form_.get(), [&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::KeyboardModifiers(modifiers));
        });
        // In case nothing ends the loop. It dies with the test, so it can never end a later one's.
        QTimer safety;
        safety.setSingleShot(true);
        // The code 99 tells a timeout apart from a normal end, for which exec() returns 0.
        connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        safety.start(5000);
        // No answers are given because no question about the unsaved text is expected; a box that
        // did open would be recorded in seen.
        BoxAnswerer answers({});
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(answers.seen.isEmpty());
    }

    void aboutOpensAFreshModalWindowEachTime() {
        // A QPointer turns null when its widget is deleted, which lets the end of the test see
        // whether both windows are gone.
        QList<QPointer<QWidget>> opened;
        ModalWatcher watcher([&](QWidget *modal) {
            // Only an about window whose parent is the form is counted. Any other modal window is
            // still closed below, so that its loop ends.
            if (qobject_cast<TForm2 *>(modal) && modal->parentWidget() == form_.get()) opened << modal;
            modal->close();
            return true;
        });
        QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
        // The mnemonic works with a delay and has to be waited for, whereas click() further down
        // returns after the window has closed and can be checked at once.
        QTRY_COMPARE(opened.size(), 1);
        control<QPushButton>("btnAbout")->click();
        QCOMPARE(opened.size(), 2);
        // If the first window has already been deleted, the second may get the same address, so
        // equal pointers count as a failure only while the first still exists.
        QVERIFY(opened[0] != opened[1] || opened[0].isNull());
        // Objects passed to deleteLater() go only when their event is delivered. The test has not
        // returned to the main loop, so these events are sent by hand before checking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(opened[0].isNull() && opened[1].isNull());
    }

    void browseForTheIndexFile() {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("help.hhk"));
        // Creates an empty file for the dialog to choose; the temporary QFile closes it again at
        // the end of the statement.
        QFile(index).open(QIODevice::WriteOnly);
        QString seenTitle, seenFilter;
        QStringList seenFilters;
        browse("btnHHKBrowse", [&](QFileDialog *dialog) {
            seenTitle = dialog->windowTitle();
            seenFilter = dialog->selectedNameFilter();
            seenFilters = dialog->nameFilters();
            // A failed check here returns from the lambda only, and browse() then closes the
            // dialog. The option itself is what makes Qt's own widgets reachable for
            // typeAndAccept().
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            // The bare name typed next is taken relative to this folder, while the box must end up
            // with the full path.
            dialog->setDirectory(dir.path());
            typeAndAccept(dialog, QStringLiteral("help.hhk"));
        });
        QCOMPARE(seenTitle, QStringLiteral("HHK File"));
        QCOMPARE(seenFilter, QStringLiteral("HHK Files (*.hhk)"));
        QCOMPARE(seenFilters, QStringList({QStringLiteral("HHK Files (*.hhk)"),
                                           QStringLiteral("Compiled Help Files (*.chm)"),
                                           QStringLiteral("All Files (*)")}));
        QCOMPARE(control<QLineEdit>("edHHKFile")->text(), index);
        // The chosen file's folder is now the current one.
        QCOMPARE(QDir::current(), QDir(dir.path()));

        // Next time the dialog opens with that name; cancelling leaves the box as it was.
        control<QLineEdit>("edHHKFile")->setText(QStringLiteral("typed by hand.hhk"));
        QString offered;
        browse("btnHHKBrowse", [&](QFileDialog *dialog) {
            // value(0) gives an empty string for an empty list, so a dialog that offers nothing
            // fails the comparison below instead of stopping at an index error.
            offered = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        QCOMPARE(offered, index);
        QCOMPARE(control<QLineEdit>("edHHKFile")->text(), QStringLiteral("typed by hand.hhk"));
    }

    void browseForTheOutputFile() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("old.htm"));
        QFile(existing).open(QIODevice::WriteOnly);
        QString seenTitle, seenFilter;
        browse("btnHTMLBrowse", [&](QFileDialog *dialog) {
            seenTitle = dialog->windowTitle();
            seenFilter = dialog->selectedNameFilter();
            dialog->setDirectory(dir.path());
            typeAndAccept(dialog, QStringLiteral("index"));  // no extension typed
        });
        QCOMPARE(seenTitle, QStringLiteral("HTML File"));
        QCOMPARE(seenFilter, QStringLiteral("HTML Files (*.htm *.html)"));
        // A name without an extension gets ".htm", though the filter also lists ".html".
        QCOMPARE(control<QLineEdit>("edOutput")->text(), dir.filePath(QStringLiteral("index.htm")));

        // An existing file is taken without an overwrite question.
        BoxAnswerer answers({});
        // No folder is set this time: the full path expected below also requires the dialog to
        // reopen in the folder of the previous choice.
        browse("btnHTMLBrowse",
               [&](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("old.htm")); });
        QCOMPARE(control<QLineEdit>("edOutput")->text(), existing);
        QVERIFY(answers.seen.isEmpty());
    }

    void errorReportAddsAFullStop_data() {
        // The rows fit a comparison by character code with the full stop, 0x2E. A last character
        // above it, such as "5" (0x35), ":" (0x3A) or "]" (0x5D), gets one added; the full stop
        // itself and "!" (0x21) do not. An empty message stays empty.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream write error"
                                << "Stream write error.";
        QTest::newRow("digit") << "code 5"
                               << "code 5.";
        QTest::newRow("colon") << "C:"
                               << "C:.";
        QTest::newRow("backslash") << "C:\\x\\"
                                   << "C:\\x\\.";
        QTest::newRow("full stop already") << "Done."
                                           << "Done.";
        QTest::newRow("closing bracket sorts after the full stop") << "in [x]"
                                                                   << "in [x].";
        QTest::newRow("exclamation mark sorts before it") << "Oops!"
                                                          << "Oops!";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorReportAddsAFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorReportText(message), shown);
    }

    void uncaughtFailureShowsOneStopBox() {
        BoxAnswerer answers({QStringLiteral("OK")});
        // The exception must be caught inside RunCommand; if it came out, the test would fail
        // here. The message ends in a letter, so the box shows it with a full stop added.
        RunCommand(form_.get(), [] { throw std::runtime_error("Cannot create file /nowhere/x.htm"); });
        QCOMPARE(answers.seen.size(), 1);
        const SeenBox &box = answers.seen[0];
        QCOMPARE(box.caption, QStringLiteral("Quorvel"));
        QCOMPARE(box.text, QStringLiteral("Cannot create file /nowhere/x.htm."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(form_->isVisible() && form_->isEnabled());
    }

    // Each kind of box: its caption, icon, buttons, default and what Esc and the close box answer.
    void messageBoxes_data() {
        // "answer" tells the BoxAnswerer what to do: press a key, use the close box, or press the
        // button with that caption. "yes" is what AskConfirmation must return, and Esc and the
        // close box must both count as No.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("yes");
        // The first button in each list is also the one expected to be the default and to have the
        // focus, so Enter on a confirmation means Yes.
        const QStringList ok{"OK"}, yesNo{"&Yes", "&No"};
        QTest::newRow("warning") << "warning"
                                 << "Esc"
                                 << "Warning" << int(QMessageBox::Warning) << ok << false;
        QTest::newRow("information") << "information"
                                     << "Enter"
                                     << "Information" << int(QMessageBox::Information) << ok << false;
        QTest::newRow("confirmation, Enter") << "confirm"
                                             << "Enter"
                                             << "Confirm" << int(QMessageBox::Question) << yesNo << true;
        QTest::newRow("confirmation, No") << "confirm"
                                          << "&No"
                                          << "Confirm" << int(QMessageBox::Question) << yesNo << false;
        QTest::newRow("confirmation, Esc") << "confirm"
                                           << "Esc"
                                           << "Confirm" << int(QMessageBox::Question) << yesNo << false;
        QTest::newRow("confirmation, close box") << "confirm"
                                                 << "close box"
                                                 << "Confirm" << int(QMessageBox::Question) << yesNo << false;
    }
    void messageBoxes() {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(bool, yes);
        // Long enough to wrap at half the screen's width.
        const QString text =
            QStringLiteral("The file [%1] is currently in use.  Please close the file and try again.")
                .arg(QString(300, QLatin1Char('x')).replace(10, 1, QLatin1Char(' ')));
        // Stays false for warnings and information boxes, which ask nothing; their rows expect
        // false for that reason.
        bool answeredYes = false;
        QRect boxGeometry, textGeometry;
        // Only measures the box while it is open, as its label cannot be reached after the call
        // returns. Answering is left to the BoxAnswerer below.
        ModalWatcher geometry([&](QWidget *modal) {
            boxGeometry = modal->frameGeometry();
            // "qt_msgbox_label" is the name Qt itself gives the label that holds a message box's
            // text.
            textGeometry = modal->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->geometry();
            return false;
        });
        BoxAnswerer answers({answer});
        if (kind == QLatin1String("warning")) ShowWarning(form_.get(), text);
        if (kind == QLatin1String("information")) ShowInformation(form_.get(), text);
        if (kind == QLatin1String("confirm")) answeredYes = AskConfirmation(form_.get(), text);
        QCOMPARE(answers.seen.size(), 1);
        const SeenBox &box = answers.seen[0];
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.text, text);
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(box.buttons, buttons);
        QCOMPARE(box.defaultButton, buttons[0]);
        QCOMPARE(box.focusedButton, buttons[0]);
        QCOMPARE(answeredYes, yes);
        const QRect screen = form_->screen()->availableGeometry();
        // The frame is measured, not just the contents, so the window as seen on screen is
        // centred. Two pixels are allowed for rounding.
        QVERIFY2(qAbs(boxGeometry.center().x() - screen.center().x()) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(boxGeometry.center().x()).arg(screen.center().x())));
        QCOMPARE(textGeometry.width(), screen.width() / 2);
        // The long name has one space, at index 10, followed by 289 unbroken x's, and the text as
        // a whole must take more than two lines' height.
        QVERIFY(textGeometry.height() > 2 * QFontMetrics(form_->font()).height());
    }

    // The text takes one line up to half the screen's width, even past Qt's own narrower limit,
    // and beyond it wraps at exactly that width.
    void messageTextWrapsAtHalfTheScreen_data() {
        // A factor of half the screen keeps the rows valid on any screen. With 1920 pixels, half
        // is 960, so the rows ask for texts up to 288, 912 and 1536 pixels wide.
        QTest::addColumn<double>("textWidth");  // in half screen widths
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short") << 0.3 << false;
        QTest::newRow("just narrower than half the screen") << 0.95 << false;
        QTest::newRow("wider than half the screen") << 1.6 << true;
    }
    void messageTextWrapsAtHalfTheScreen() {
        QFETCH(double, textWidth);
        QFETCH(bool, wraps);
        const int half = form_->screen()->availableGeometry().width() / 2;
        // This box is not shown. It only supplies the font its text label gets under the same
        // parent, so that the text can be measured before the real box opens.
        const QMessageBox probe(QMessageBox::Warning, QString(), QString(), QMessageBox::NoButton,
                                form_.get());
        const QFont font = probe.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->font();
        const QFontMetrics metrics(font);
        // The words of a real warning, repeated up to the width wanted.
        const QStringList words =
            QStringLiteral("There is no HHK file specified. Please select a file and try again.")
                .split(QLatin1Char(' '));
        QString text = words[0];
        // Adds words for as long as the next one still fits, so the text ends less than one word
        // short of the target and not beyond it. The remainder starts the 13 words over: i = 13
        // gives words[0] again.
        for (int i = 1;
             metrics.horizontalAdvance(text + QLatin1Char(' ') + words[i % words.size()]) <= textWidth * half;
             ++i)
            text += QLatin1Char(' ') + words[i % words.size()];

        QFont shownFont;
        QRect label, box;
        ModalWatcher geometry([&](QWidget *modal) {
            auto *shown = modal->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            shownFont = shown->font();
            label = shown->geometry();
            box = modal->geometry();
            return false;
        });
        BoxAnswerer answers({QStringLiteral("OK")});
        ShowWarning(form_.get(), text);
        QCOMPARE(answers.Texts(), QStringList{text});
        // The text was sized with the probe's font, so the width checks below mean something only
        // if the real box uses the same one.
        QCOMPARE(shownFont, font);
        // Whole-number division drops a few spare pixels: a label 20 high with a spacing of 16
        // counts as one line.
        const int lines = label.height() / metrics.lineSpacing();
        if (wraps) {
            QCOMPARE(label.width(), half);
            QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
        } else {
            // The label must be wide enough for the whole text on one line, yet not exceed half
            // the screen.
            QVERIFY2(
                label.width() >= metrics.horizontalAdvance(text) && label.width() <= half,
                qPrintable(QStringLiteral("%1 %2").arg(label.width()).arg(metrics.horizontalAdvance(text))));
            QCOMPARE(lines, 1);
        }
        // The label's geometry is relative to the box and the box's is in screen coordinates, so
        // the label is moved by the box's corner before the two are compared. This catches a label
        // that is cut off.
        QVERIFY(box.contains(label.translated(box.topLeft())));
    }

    // Extract and Save show the wait cursor while they work, and it is gone before any box opens,
    // also when the work fails.
    void waitCursorWhileWorking_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("index");   // a file name in the folder, or empty for none
        QTest::addColumn<QString>("output");  // likewise
        // The log expected, in order: an entry for the page being shown or written and one for
        // each box, with the cursor at that moment. A missing, extra or misplaced step fails as
        // much as a wrong cursor does.
        QTest::addColumn<QStringList>("seen");
        auto row = [](const char *name, const char *button, const char *index, const char *output,
                      const QStringList &seen) { QTest::newRow(name) << button << index << output << seen; };
        row("Extract", "btnExtract", "index.hhk", "", {"showing the page: wait"});
        row("Extract without a file", "btnExtract", "", "", {"box: normal"});
        // Has no entry for showing the page, because the viewer must not be touched when the file
        // cannot be read.
        row("Extract of a file that cannot be read", "btnExtract", "pipe.hhk", "", {"box: normal"});
        row("Save", "btnSave", "", "page.htm", {"writing: wait", "box: normal"});
        // The first box asks whether to overwrite, so it comes before the writing and with the
        // normal cursor; the wait cursor must begin only after the answer.
        row("Save over a file", "btnSave", "", "old.htm", {"box: normal", "writing: wait", "box: normal"});
        // The file does not exist, so nothing is asked. The folder is missing too, so the write
        // fails, and the cursor must be restored before the box that reports it.
        row("Save that fails", "btnSave", "", "missing/page.htm", {"writing: wait", "box: normal"});
    }
    void waitCursorWhileWorking() {
        QFETCH(QString, button);
        QFETCH(QString, index);
        QFETCH(QString, output);
        QFETCH(QStringList, seen);
        QTemporaryDir dir;
        WriteBytes(dir.filePath(QStringLiteral("index.hhk")), IndexWithKeyword("Keyword"));
        WriteBytes(dir.filePath(QStringLiteral("old.htm")), "old");
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.hhk"))).constData(), 0600), 0);
        QStringList log;
        // A second window besides form_, needed because only this class reports the moments of
        // showing and writing.
        WatchedForm form(log);
        form.show();
        auto edit = [&](const char *name) { return form.findChild<QLineEdit *>(QLatin1String(name)); };
        if (!index.isEmpty()) edit("edHHKFile")->setText(dir.filePath(index));
        if (!output.isEmpty()) edit("edOutput")->setText(dir.filePath(output));
        form.findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"))->setPlainText(QStringLiteral("page"));
        // Filling the viewer above has itself logged an entry through textChanged, which is not
        // part of the command under test.
        log.clear();

        // Each box is answered with its default button: OK, or Yes to overwrite.
        ModalWatcher boxes([&](QWidget *modal) {
            // Logged before the box is answered, so it shows the cursor the user would see while
            // the box is open.
            log << QStringLiteral("box: ") + CursorNow();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->defaultButton())
                box->defaultButton()->click();
            else
                modal->close();
            return true;
        });
        // Returns after the whole command, including its boxes, so the log is complete when it is
        // compared.
        form.findChild<QPushButton *>(button)->click();
        QCOMPARE(log, seen);
        // Override cursors form a stack, so one set without a matching restore would still show
        // here, even after a failed command.
        QCOMPARE(CursorNow(), QStringLiteral("normal"));
    }
};

// Supplies main() with a QApplication. The moc file is included after the class because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
