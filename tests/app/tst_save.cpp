// The Save command: its checks and question, the exact bytes it writes, and the old file kept whole
// whenever a save fails.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "Fixtures.h"
#include "ModalBox.h"
#include "app/HTMLMain.h"

using namespace quorvel;

namespace {

// Clicks the form's own Extract and Save buttons and judges a save by two things: the boxes it
// showed, in order, and the files it left in a temporary folder. init() runs before each test and
// each data row and makes a new folder and form, so no text, path or character set carries over.
// The answers to the boxes are handed over before the click, and the texts seen come back after
// it. Pages that come from an index are mostly compared with ConvertIndexBytes, given the title in
// encoded form.
const QString kSaved = QStringLiteral("The file has been saved.");
// The texts are compared exactly, so the two spaces between the sentences matter.
const QString kOverwrite = QStringLiteral("The file already exists.  Do you want to overwrite this file?");

}  // namespace

class TestSave : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<QTemporaryDir> dir_;
    // These four pointers are borrowed: form_ owns the widgets. init() looks them up again in each
    // new form, and they must not be used after cleanup().
    QLineEdit *title_ = nullptr;
    QLineEdit *index_ = nullptr;
    QLineEdit *output_ = nullptr;
    QPlainTextEdit *viewer_ = nullptr;

    // The answerer has to exist before the click and ends with this call, so its answers and the
    // returned texts belong to this one click.
    QStringList press(const char *button, const QStringList &answers) {
        BoxAnswerer boxes(answers);
        form_->findChild<QPushButton *>(QLatin1String(button))->click();
        return boxes.Texts();
    }
    // The default OK fits a save that shows a single box, whether success or refusal. Saving over
    // an existing file needs an answer to the question first, as in {"&Yes", "OK"}.
    QStringList save(const QStringList &answers = {QStringLiteral("OK")}) {
        return press("btnSave", answers);
    }

    QString path(const QString &name) const { return dir_->filePath(name); }

    // Gives no answers, since Extract is expected to show no box. A box only logs a warning:
    // QCOMPARE and QFAIL return without a value and so do not fit a function that returns one. The
    // result is the index file read back, not the page.
    std::string extract(const QString &name, std::string_view indexBytes) {
        WriteBytes(path(name), indexBytes);
        index_->setText(path(name));
        if (!press("btnExtract", {}).isEmpty()) qWarning("Extract showed a box");
        return ReadBytes(path(name));
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quorvel")); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        form_ = std::make_unique<TForm1>();
        form_->show();
        title_ = form_->findChild<QLineEdit *>(QStringLiteral("edTitle"));
        index_ = form_->findChild<QLineEdit *>(QStringLiteral("edHHKFile"));
        output_ = form_->findChild<QLineEdit *>(QStringLiteral("edOutput"));
        viewer_ = form_->findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
    }
    // Destroys the form while its folder still exists; the folder is replaced in the next init().
    void cleanup() { form_.reset(); }

    void checksComeInOrder_data() {
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no path and no text: the path first") << false << ""
                                                             << "There is no file specified to output to.";
        QTest::newRow("no path") << false << "text"
                                 << "There is no file specified to output to.";
        QTest::newRow("no text")
            << true << ""
            << "There is no text to save.  Please extract HTML text from an HHK file and try again.";
    }
    // Comparing the whole list also shows that the first failed check ends the save, with no
    // second warning after it.
    void checksComeInOrder() {
        QFETCH(bool, withPath);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        if (withPath) output_->setText(path(QStringLiteral("out.htm")));
        viewer_->setPlainText(text);
        QCOMPARE(save(), QStringList{warning});
        // Matters most in the row with a path but no text: the refusal must come before the output
        // file is created.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.htm"))));
    }

    void overwriteQuestion_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("Yes") << "&Yes" << true;
        QTest::newRow("Enter takes the default, Yes") << "Enter" << true;
        QTest::newRow("No") << "&No" << false;
        // Leaving the question by Esc or the close box counts as No, so dismissing it cannot cost
        // the user the old file.
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("close box") << "close box" << false;
    }
    void overwriteQuestion() {
        QFETCH(QString, answer);
        QFETCH(bool, written);
        const std::string old(5000, 'o');  // longer than the new text: no tail may stay
        WriteBytes(path(QStringLiteral("old.htm")), old);
        output_->setText(path(QStringLiteral("old.htm")));
        viewer_->setPlainText(QStringLiteral("new"));
        QStringList expected{kOverwrite};
        if (written) expected << kSaved;
        // OK is offered in every row. After a refusal no report follows, and the expected list
        // holds the question alone.
        QCOMPARE(save({answer, QStringLiteral("OK")}), expected);
        QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("old.htm")))), Bytes(written ? "new" : old));
    }

    // Unedited, the file holds exactly the page the core makes, 8-bit bytes included.
    void writesTheExtractedPageByteForByte_data() {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("titleBytes");
        const QByteArray sample = Bytes(ReadBytes(QStringLiteral(QUORVEL_SOURCE_DIR "/examples/sample.hhk")));
        QTest::newRow("sample index") << sample << "Stellar Notes" << QByteArray("Stellar Notes");
        QTest::newRow("sample index, default title") << sample << "" << QByteArray();
        // Bytes that are easily lost on the way through a text widget: 0x81 and 0x9D are undefined
        // in Windows-1252, 0x1A is a control character, and 0xA0 is a no-break space, which
        // QPlainTextEdit::toPlainText() turns into an ordinary space.
        QTest::newRow("8-bit index") << Bytes(IndexWithKeyword("Caf\xE9 \x81\x9D\xA0 \x1A", "Men\xFC"))
                                     << "Menü €" << QByteArray("Men\xFC \x80");
        QTest::newRow("UTF-8 index") << Bytes(IndexWithKeyword("Caf\xC3\xA9")) << "Menü €"
                                     << QByteArray("Men\xC3\xBC \xE2\x82\xAC");
    }
    void writesTheExtractedPageByteForByte() {
        QFETCH(QByteArray, index);
        QFETCH(QString, title);
        QFETCH(QByteArray, titleBytes);
        // The title must be set before Extract, because the page is composed then and not at Save.
        title_->setText(title);
        extract(QStringLiteral("index.hhk"), index.toStdString());
        output_->setText(path(QStringLiteral("page.htm")));
        QCOMPARE(save(), QStringList{kSaved});
        // The path counts only in the row without a title, where it goes into the page instead. It
        // must therefore be the same path the form was given.
        const std::string expected = ConvertIndexBytes(index.toStdString(), titleBytes.toStdString(),
                                                       path(QStringLiteral("index.hhk")).toStdString());
        QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("page.htm")))), Bytes(expected));

        // Saving again asks first, and writes the same bytes.
        QCOMPARE(save({QStringLiteral("&Yes"), QStringLiteral("OK")}), (QStringList{kOverwrite, kSaved}));
        QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("page.htm")))), Bytes(expected));
    }

    void writesEditedAndTypedText_data() {
        QTest::addColumn<QByteArray>("index");  // empty: nothing extracted
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("typed by hand, no Extract: UTF-8, CR LF")
            << QByteArray() << "<p>Menü</p>\nend" << QByteArray("<p>Men\xC3\xBC</p>\r\nend");
        // A viewer holding only a line break is not empty, so the check for missing text must let
        // it through.
        QTest::newRow("a single line break") << QByteArray() << "\n" << QByteArray("\r\n");
        // The set chosen at Extract stays with the page even when all its text is replaced. The
        // euro sign is the single byte 0x80 here and the three bytes E2 82 AC in the next row.
        QTest::newRow("edited 8-bit page stays 8-bit") << Bytes(IndexWithKeyword("Caf\xE9")) << "é€\n"
                                                       << QByteArray("\xE9\x80\r\n");
        QTest::newRow("edited UTF-8 page stays UTF-8") << Bytes(IndexWithKeyword("Caf\xC3\xA9")) << "é€\n"
                                                       << QByteArray("\xC3\xA9\xE2\x82\xAC\r\n");
    }
    void writesEditedAndTypedText() {
        QFETCH(QByteArray, index);
        QFETCH(QString, typed);
        QFETCH(QByteArray, expected);
        if (!index.isEmpty()) extract(QStringLiteral("index.hhk"), index.toStdString());
        // Type the text over the whole viewer, as a user would.
        viewer_->setFocus();
        // With everything selected, the first key typed replaces the extracted page. In rows
        // without an index there is nothing to replace.
        viewer_->selectAll();
        for (const QChar c : typed) {
            if (c == QLatin1Char('\n')) {
                QTest::keyClick(viewer_, Qt::Key_Return);
                continue;
            }
            // QTest's key clicks take ASCII characters, so é and € are sent as events that carry
            // their own text, which the editor inserts. One QChar is one UTF-16 unit, enough for
            // the characters in these rows.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(viewer_, &key);
        }
        output_->setText(path(QStringLiteral("typed.htm")));
        QCOMPARE(save(), QStringList{kSaved});
        QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("typed.htm")))), expected);
    }

    // An edit changes only what was typed: the rest of a page of many lines goes out as extracted, and
    // a line break typed with Shift+Enter is a CR LF like any other.
    void editedLargePageKeepsItsOtherLines() {
        const std::string index = IndexWithKeywords(1000);
        extract(QStringLiteral("large.hhk"), index);
        viewer_->setFocus();
        viewer_->moveCursor(QTextCursor::Start);
        QTest::keyClicks(viewer_, QStringLiteral("x"));
        viewer_->moveCursor(QTextCursor::End);
        // Shift+Enter puts U+2028 inside the current block instead of starting a new one, so this
        // break reaches Save as a different character from the others.
        QTest::keyClick(viewer_, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(viewer_, QStringLiteral("y"));
        output_->setText(path(QStringLiteral("edited.htm")));
        QCOMPARE(save(), QStringList{kSaved});
        const std::string page =
            ConvertIndexBytes(index, "", path(QStringLiteral("large.hhk")).toStdString());
        // The two edits only frame the page: x stands before its first byte, CR LF and y after its
        // last. A change to a line in between would show here.
        QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("edited.htm")))), Bytes("x" + page + "\r\ny"));
    }

    // The lone 0xE9 makes the page Windows-1252, and the appended line has no bytes in that set.
    // The save must refuse the whole text before it creates the output, not drop the characters.
    void editedTextTheSetCannotHoldIsNotWritten() {
        extract(QStringLiteral("index.hhk"), IndexWithKeyword("Caf\xE9"));
        viewer_->appendPlainText(QStringLiteral("日本"));
        output_->setText(path(QStringLiteral("out.htm")));
        QCOMPARE(save(),
                 QStringList{"The text contains characters that cannot be written in the character set of "
                             "this page (Windows-1252).  Please remove those characters and try again."});
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.htm"))));
    }

    // Each failure shows one stop box with the path as typed and a full stop, and no "saved" box.
    void creationFailures_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("inside a missing folder") << "missing/out.htm";
        // Renaming a new file over this one would need write permission on the folder alone, so
        // the file's own mode has to be respected separately.
        QTest::newRow("a file without any write permission") << "readonly.htm";
    }
    void creationFailures() {
        QFETCH(QString, target);
        QDir(dir_->path()).mkdir(QStringLiteral("folder"));
        WriteBytes(path(QStringLiteral("readonly.htm")), "old");
        QFile::setPermissions(path(QStringLiteral("readonly.htm")), QFile::ReadOwner | QFile::ReadGroup);
        output_->setText(path(target));
        viewer_->setPlainText(QStringLiteral("new"));

        // Built here and not through save(), which returns only the texts, because caption and
        // icon are checked too. The number of boxes depends on the row: a target that exists may
        // bring the overwrite question first, so the report is taken as the last box seen.
        BoxAnswerer boxes({QStringLiteral("&Yes"), QStringLiteral("OK"), QStringLiteral("OK")});
        form_->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        const SeenBox &report = boxes.seen.constLast();
        QCOMPARE(report.caption, QStringLiteral("Quorvel"));
        QCOMPARE(report.icon, QMessageBox::Critical);
        QCOMPARE(report.text, QStringLiteral("Cannot create file %1.").arg(path(target)));
        QVERIFY(!boxes.Texts().contains(kSaved));
        // The failure is reported once, not again by another handler on the way out.
        QCOMPARE(boxes.Texts().count(report.text), 1);
        QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("readonly.htm")))), QByteArray("old"));
    }

    void writeFailingPartwayKeepsTheOldFile() {
        const std::string old = "the old page\r\n";
        WriteBytes(path(QStringLiteral("old.htm")), old);
        output_->setText(path(QStringLiteral("old.htm")));
        // One byte per character in UTF-8, so 100000 bytes meet the limit of 4096 set below and
        // the write fails after it has begun.
        viewer_->setPlainText(QString(100000, QLatin1Char('x')));

        // A file-size limit makes the write fail after its first 4 KB; the signal would end the test.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so a process without
        // privileges may raise the soft one again afterwards.
        small.rlim_cur = 4096;
        // With SIGXFSZ ignored, a write beyond the limit fails with an error that Save can report.
        // This has to be in place before the limit is.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QStringList shown = save({QStringLiteral("&Yes"), QStringLiteral("OK"), QStringLiteral("OK")});
        // Limit and handler are put back before the results are compared: a failing QCOMPARE
        // leaves the method at once, and later tests would then run under the small limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        // The third answer is spare. Just two boxes may appear, and the saved message is not one
        // of them.
        QCOMPARE(shown, (QStringList{kOverwrite, "Stream write error."}));
        QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("old.htm")))), Bytes(old));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"old.htm"});  // no temporary left
    }

    // The system follows the links, so a link's target is written and the link stays. An existing
    // file keeps its owner (where the process may set it) and its permissions, less set-user-ID.
    void writesThroughLinksKeepingOwnerAndMode_data() {
        // The output column is the link typed into the form, written is the file that must receive
        // the text, and asked tells whether the overwrite question is due.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("asked");
        QTest::newRow("a link to a file") << "link.htm"
                                          << "target.htm" << true;
        // The link exists but its target does not, so there is no file to overwrite and no
        // question.
        QTest::newRow("a dangling link makes its target") << "dangling.htm"
                                                          << "made.htm" << false;
    }
    void writesThroughLinksKeepingOwnerAndMode() {
        QFETCH(QString, output);
        QFETCH(QString, written);
        QFETCH(bool, asked);
        WriteBytes(path(QStringLiteral("target.htm")), "old");
        // Set-user-ID plus read and write for the owner and read for the group. After the save
        // 0640 must be left.
        QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("target.htm"))).constData(), 04640), 0);
        const bool root = ::geteuid() == 0;
        // Only a privileged process may give a file to another user, so the owner is changed, and
        // later checked, only as root.
        if (root)
            QCOMPARE(::chown(QFile::encodeName(path(QStringLiteral("target.htm"))).constData(), 65534, 65534),
                     0);
        // The first argument is the link's content. A relative name there is resolved from the
        // folder that holds the link, not from the working directory.
        QVERIFY(QFile::link(QStringLiteral("target.htm"), path(QStringLiteral("link.htm"))));
        QVERIFY(QFile::link(QStringLiteral("made.htm"), path(QStringLiteral("dangling.htm"))));

        output_->setText(path(output));
        viewer_->setPlainText(QStringLiteral("new"));
        const QStringList answers = asked ? QStringList{"&Yes", "OK"} : QStringList{"OK"};
        const QStringList expected = asked ? QStringList{kOverwrite, kSaved} : QStringList{kSaved};
        QCOMPARE(save(answers), expected);
        // Renaming a finished file over the typed path would have replaced the link itself with a
        // regular file.
        QVERIFY(QFileInfo(path(output)).isSymLink());
        QCOMPARE(Bytes(ReadBytes(path(written))), QByteArray("new"));

        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path(QStringLiteral("target.htm"))).constData(), &info), 0);
        if (written == QStringLiteral("target.htm")) {
            // The mask drops the file type and keeps the permissions with the three special bits,
            // so a surviving set-user-ID bit would fail here.
            QCOMPARE(info.st_mode & 07777, 0640u);
            if (root) QCOMPARE(info.st_uid, 65534u);
            if (root) QCOMPARE(info.st_gid, 65534u);
        } else {
            // In the dangling row this file has no part in the save and must be untouched.
            QCOMPARE(Bytes(ReadBytes(path(QStringLiteral("target.htm")))), QByteArray("old"));
        }
        // Nothing else: no temporary file left.
        const QStringList made = asked ? QStringList{} : QStringList{"made.htm"};
        // Hidden and System bring dot files and entries such as broken links into the listing, so
        // a leftover temporary would be seen. The names come sorted, which is why made.htm stands
        // between link.htm and target.htm.
        QCOMPARE(QDir(dir_->path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList({"dangling.htm", "link.htm"}) + made + QStringList{"target.htm"});
    }

    // What is not a regular file is not replaced: no overwrite question, the usual creation error,
    // and the node left as it is.
    void nonRegularTargetsAreRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("a device") << "/dev/null";
        QTest::newRow("a link to a device") << "null";
        QTest::newRow("a FIFO") << "fifo";
        // The two links point at each other, so following them never reaches a file and the lookup
        // fails.
        QTest::newRow("a link loop") << "loop1";
    }
    void nonRegularTargetsAreRefused() {
        QFETCH(QString, target);
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path(QStringLiteral("null"))));
        // Opening a FIFO for writing waits until a reader opens it. Nothing reads this one, so a
        // save that simply opened its target would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("loop2"), path(QStringLiteral("loop1"))));
        QVERIFY(QFile::link(QStringLiteral("loop1"), path(QStringLiteral("loop2"))));
        // The device is given by its full path and used as it stands; the other rows name entries
        // in the temporary folder.
        const QString output = target.startsWith(QLatin1Char('/')) ? target : path(target);
        output_->setText(output);
        viewer_->setPlainText(QStringLiteral("new"));

        // One box in every row: the overwrite question is left out even where a node already
        // exists under that name.
        QCOMPARE(save({QStringLiteral("OK")}),
                 QStringList{QStringLiteral("Cannot create file %1.").arg(output)});
        struct stat node {};
        // A process running as root could replace the device node itself, so the test makes sure
        // it is still a character device.
        QCOMPARE(::stat("/dev/null", &node), 0);
        QVERIFY(S_ISCHR(node.st_mode));
        QCOMPARE(::lstat(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), &node), 0);
        QVERIFY(S_ISFIFO(node.st_mode));
        // The links, the loop and the FIFO are all still there, and nothing has been added beside
        // them.
        QCOMPARE(QDir(dir_->path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"fifo", "loop1", "loop2", "null"}));
    }
};

// The form is made of widgets, so this needs the full application object and a platform to show
// windows on.
QTEST_MAIN(TestSave)
#include "tst_save.moc"
