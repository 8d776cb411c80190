// The Extract command: its warnings, the page it shows, and what it leaves alone when it fails.
#include <sys/stat.h>

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Fixtures.h"
#include "ModalBox.h"
#include "app/HTMLMain.h"
#include "app/PageText.h"

using namespace quorvel;

// Drives a real TForm1 through its widgets: a test fills the title and index boxes, presses
// btnExtract through extract(), then checks which boxes appeared and what HTMLMemo holds. Where a
// whole page is expected, it usually comes from ConvertIndexBytes run on the same bytes, so what
// is tested is the window's handling of the page. Tests that type a relative path first make the
// temporary folder the current one.
class TestExtract : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    // Lives as long as the test object, so files made by one test are still there for the next. A
    // name used for the pipe must be new, because mkfifo fails on an existing one.
    QTemporaryDir dir_;
    // These three point at children owned by form_. init() looks them up again for each new
    // window, and they dangle once cleanup() has run.
    QLineEdit *title_ = nullptr;
    QLineEdit *index_ = nullptr;
    QPlainTextEdit *viewer_ = nullptr;

    // Presses Extract and returns the texts of the boxes it showed, each answered with OK.
    QStringList extract() {
        // Must exist before the click, since click() returns only when the command and its boxes
        // are done. Two answers are supplied though no test expects more than one box, so a second
        // one would appear in the returned list.
        BoxAnswerer answers({QStringLiteral("OK"), QStringLiteral("OK")});
        form_->findChild<QPushButton *>(QStringLiteral("btnExtract"))->click();
        return answers.Texts();
    }

    QString fixture(const QString &name, std::string_view bytes) {
        const QString path = dir_.filePath(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Decodes as UTF-8, so it suits pages whose bytes are ASCII or UTF-8. The test with byte 0xE9
    // looks for its characters in the viewer directly instead.
    static QString shown(std::string_view pageBytes) {
        // The viewer holds lines; the page's CR LF pairs are its line breaks.
        return QString::fromUtf8(pageBytes.data(), static_cast<qsizetype>(pageBytes.size()))
            .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }

private slots:
    void init() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        title_ = form_->findChild<QLineEdit *>(QStringLiteral("edTitle"));
        index_ = form_->findChild<QLineEdit *>(QStringLiteral("edHHKFile"));
        viewer_ = form_->findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
    }
    // Qt Test calls this even after a failed check has returned early from the test, so no window
    // outlives its row.
    void cleanup() { form_.reset(); }

    void warningsLeaveTheViewerAlone_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("warning");
        const QString missing =
            QStringLiteral("The HHK file specified does not exist.  Please select a file and try again.");
        QTest::newRow("empty box") << ""
                                   << "There is no HHK file specified.  Please select a file and try again.";
        QTest::newRow("no such file") << "no-such-file.hhk" << missing;
        // With the temporary folder current, "." names that folder itself: it exists but is not a
        // file, and the wording is the same as for a missing one.
        QTest::newRow("a folder") << "." << missing;
        QTest::newRow("inside a missing folder") << "missing/index.hhk" << missing;
    }
    void warningsLeaveTheViewerAlone() {
        QFETCH(QString, path);
        QFETCH(QString, warning);
        QDir::setCurrent(dir_.path());
        viewer_->setPlainText(QStringLiteral("kept"));
        index_->setText(path);
        QCOMPARE(extract(), QStringList{warning});
        QCOMPARE(viewer_->toPlainText(), QStringLiteral("kept"));
    }

    // A file that exists but cannot be read: one warning naming the path as typed, old text kept.
    void unreadableFileKeepsTheViewersText() {
        const QString fifo = dir_.filePath(QStringLiteral("pipe.hhk"));
        // A named pipe passes the check for existence but has no stored content to read. Unlike a
        // file with its read permission removed, it behaves the same when the tests run as root.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QDir::setCurrent(dir_.path());
        viewer_->setPlainText(QStringLiteral("previous page"));
        // The "./" must come back in the warning, which shows that the path is neither cleaned up
        // nor made absolute.
        index_->setText(QStringLiteral("./pipe.hhk"));
        QCOMPARE(
            extract(),
            QStringList{"The file [./pipe.hhk] is currently in use.  Please close the file and try again."});
        QCOMPARE(viewer_->toPlainText(), QStringLiteral("previous page"));
    }

    // A compiled help file that gives no page says why, as the converter does; the viewer keeps its text.
    void compiledFileTellsTheRealCause_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("several indexes")
            << "atlas.chm"
            << "holds several keyword indexes and names none: people.hhk, places.hhk";
        QTest::newRow("contents only") << "primer.chm"
                                       << "holds no keyword index (.hhk)";
        QTest::newRow("damaged") << "truncated.chm"
                                 << "truncated compiled help file ('garden.hhk' runs past its end)";
    }
    void compiledFileTellsTheRealCause() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString fixtures = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/chm/");
        const std::string garden = ReadBytes(fixtures + QStringLiteral("garden.chm"));
        // The damaged file is made here from the first 9000 bytes of garden.chm. The fixture must
        // be longer than that, as substr would otherwise return it whole, and the cut must fall
        // inside garden.hhk for the expected reason to match.
        const QString path = name == QStringLiteral("truncated.chm")
                                 ? fixture(name, std::string_view(garden).substr(0, 9000))
                                 : fixtures + name;
        viewer_->setPlainText(QStringLiteral("kept"));
        index_->setText(path);
        QCOMPARE(extract(),
                 QStringList{QStringLiteral("The compiled help file [%1] cannot be read (%2).  Please "
                                            "select another file and try again.")
                                 .arg(path, reason)});
        QCOMPARE(viewer_->toPlainText(), QStringLiteral("kept"));
    }

    void showsThePageTheCoreMakes_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("relative");
        QTest::newRow("typed title") << "Stellar Notes & <Co>" << false;
        QTest::newRow("default title names the path as typed") << "" << true;
    }
    void showsThePageTheCoreMakes() {
        QFETCH(QString, title);
        QFETCH(bool, relative);
        const std::string sample = ReadBytes(QStringLiteral(QUORVEL_SOURCE_DIR "/examples/sample.hhk"));
        const QString path = fixture(QStringLiteral("sample.hhk"), sample);
        QDir::setCurrent(dir_.path());
        // The same string goes into the box and into ConvertIndexBytes, because with an empty
        // title the page names the path as it was typed.
        const QString typed = relative ? QStringLiteral("sample.hhk") : path;
        title_->setText(title);
        index_->setText(typed);
        viewer_->setPlainText(QStringLiteral("replaced\nentirely"));

        // Twice: the second run replaces the first.
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(extract(), QStringList());
            const std::string page = ConvertIndexBytes(sample, title.toStdString(), typed.toStdString());
            QCOMPARE(viewer_->toPlainText(), shown(page));
            // Replacing the text must leave the viewer at the top, with nothing selected and the
            // document counted as unmodified.
            QCOMPARE(viewer_->textCursor().position(), 0);
            QVERIFY(!viewer_->textCursor().hasSelection());
            QCOMPARE(viewer_->verticalScrollBar()->value(), 0);
            QVERIFY(!viewer_->document()->isModified());
        }
        // Checks literal text, since the comparison above would still hold if the converter itself
        // left the path out.
        if (relative)
            QVERIFY(
                viewer_->toPlainText().contains(QStringLiteral("Generated HTML Index from sample.hhk</b>")));
    }

    void indexWithNoRowsGivesTheFrameOnly() {
        index_->setText(fixture(QStringLiteral("empty.hhk"), "<HTML>\r\n"));
        title_->setText(QStringLiteral("T"));
        QCOMPARE(extract(), QStringList());
        QCOMPARE(
            viewer_->toPlainText(),
            QStringLiteral("<html>\n<body>\n\n<p align=\"center\"><font size=\"5\"><b>T</b></font></p>\n\n"
                           "</body>\n</html>\n"));
    }

    void eightBitIndexShowsItsCharacters() {
        // In Windows-1252 byte 0xE9 is é and 0x80 is €. The euro sign tells that set from ISO
        // 8859-1, where 0x80 is a control character.
        index_->setText(fixture(QStringLiteral("cafe.hhk"), IndexWithKeyword("Caf\xE9 \x80")));
        title_->setText(QStringLiteral("Menü"));
        QCOMPARE(extract(), QStringList());
        QVERIFY(viewer_->toPlainText().contains(QStringLiteral("<b>Café €</b>")));
        QVERIFY(viewer_->toPlainText().contains(QStringLiteral("<b>Menü</b>")));
    }

    // A page of many lines shows every one of them, the scroll bar spans them all before any has been
    // scrolled into view, and Undo cannot bring the previous page back.
    void largePageShowsEveryLine() {
        const std::string index = IndexWithKeywords(1000);
        const QString path = fixture(QStringLiteral("large.hhk"), index);
        index_->setText(path);
        viewer_->setPlainText(QStringLiteral("previous page"));
        QCOMPARE(extract(), QStringList());
        const QString expected = shown(ConvertIndexBytes(index, "", path.toStdString()));
        QCOMPARE(viewer_->toPlainText(), expected);
        QVERIFY(!viewer_->document()->isUndoAvailable());

        QScrollBar *scroll = viewer_->verticalScrollBar();
        const int lines = static_cast<int>(expected.count(QLatin1Char('\n'))) + 1;
        const int linesInView = viewer_->viewport()->height() / viewer_->fontMetrics().lineSpacing();
        // QPlainTextEdit scrolls by lines, not pixels. With 1000 lines and 20 in view the maximum
        // must be at least 980; wrapped lines can only raise it, hence no upper bound.
        QVERIFY2(scroll->maximum() >= lines - linesInView, qPrintable(QString::number(scroll->maximum())));
        scroll->setValue(scroll->maximum());
        // A separate cursor finds the end of the document, because moving the viewer's own could
        // scroll it and hide a maximum that is too small.
        QTextCursor end(viewer_->document());
        end.movePosition(QTextCursor::End);
        QVERIFY(viewer_->viewport()->rect().contains(viewer_->cursorRect(end)));
    }

    // The é makes this a Windows-1252 page, which has no Japanese characters. The title "Menü"
    // passes in the test above because ü is in that set.
    void titleTheIndexsSetCannotHoldIsRefused() {
        index_->setText(fixture(QStringLiteral("cafe.hhk"), IndexWithKeyword("Caf\xE9")));
        title_->setText(QStringLiteral("日本語"));
        viewer_->setPlainText(QStringLiteral("kept"));
        QCOMPARE(extract(),
                 QStringList{"The title contains characters that cannot be written in the character set "
                             "of this page (Windows-1252).  Please change the title and try again."});
        QCOMPARE(viewer_->toPlainText(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(TestExtract)
#include "tst_extract.moc"
