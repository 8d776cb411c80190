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
#include "HTMLMain.h"
#include "ModalBox.h"
#include "PageText.h"

class TestExtract : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> m_form;
    QTemporaryDir m_dir;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_index = nullptr;
    QPlainTextEdit *m_viewer = nullptr;

    // Presses Extract and returns the texts of the boxes it showed, each answered with OK.
    QStringList extract() {
        BoxAnswerer answers({QStringLiteral("OK"), QStringLiteral("OK")});
        m_form->findChild<QPushButton *>(QStringLiteral("btnExtract"))->click();
        return answers.texts();
    }

    QString fixture(const QString &name, std::string_view bytes) {
        const QString path = m_dir.filePath(name);
        WriteBytes(path, bytes);
        return path;
    }

    static QString shown(std::string_view pageBytes) {
        // The viewer holds lines; the page's CR LF pairs are its line breaks.
        return QString::fromUtf8(pageBytes.data(), static_cast<qsizetype>(pageBytes.size()))
            .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }

private slots:
    void init() {
        m_form = std::make_unique<TForm1>();
        m_form->show();
        m_title = m_form->findChild<QLineEdit *>(QStringLiteral("edTitle"));
        m_index = m_form->findChild<QLineEdit *>(QStringLiteral("edHHKFile"));
        m_viewer = m_form->findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
    }
    void cleanup() { m_form.reset(); }

    void warningsLeaveTheViewerAlone_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("warning");
        const QString missing =
            QStringLiteral("The HHK file specified does not exist.  Please select a file and try again.");
        QTest::newRow("empty box") << ""
                                   << "There is no HHK file specified.  Please select a file and try again.";
        QTest::newRow("no such file") << "no-such-file.hhk" << missing;
        QTest::newRow("a folder") << "." << missing;
        QTest::newRow("inside a missing folder") << "missing/index.hhk" << missing;
    }
    void warningsLeaveTheViewerAlone() {
        QFETCH(QString, path);
        QFETCH(QString, warning);
        QDir::setCurrent(m_dir.path());
        m_viewer->setPlainText(QStringLiteral("kept"));
        m_index->setText(path);
        QCOMPARE(extract(), QStringList{warning});
        QCOMPARE(m_viewer->toPlainText(), QStringLiteral("kept"));
    }

    // A file that exists but cannot be read: one warning naming the path as typed, old text kept.
    void unreadableFileKeepsTheViewersText() {
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.hhk"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QDir::setCurrent(m_dir.path());
        m_viewer->setPlainText(QStringLiteral("previous page"));
        m_index->setText(QStringLiteral("./pipe.hhk"));
        QCOMPARE(
            extract(),
            QStringList{"The file [./pipe.hhk] is currently in use.  Please close the file and try again."});
        QCOMPARE(m_viewer->toPlainText(), QStringLiteral("previous page"));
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
        QDir::setCurrent(m_dir.path());
        const QString typed = relative ? QStringLiteral("sample.hhk") : path;
        m_title->setText(title);
        m_index->setText(typed);
        m_viewer->setPlainText(QStringLiteral("replaced\nentirely"));

        // Twice: the second run replaces the first.
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(extract(), QStringList());
            const std::string page =
                quorvel::ConvertIndexBytes(sample, title.toStdString(), typed.toStdString());
            QCOMPARE(m_viewer->toPlainText(), shown(page));
            QCOMPARE(m_viewer->textCursor().position(), 0);
            QVERIFY(!m_viewer->textCursor().hasSelection());
            QCOMPARE(m_viewer->verticalScrollBar()->value(), 0);
            QVERIFY(!m_viewer->document()->isModified());
        }
        if (relative)
            QVERIFY(
                m_viewer->toPlainText().contains(QStringLiteral("Generated HTML Index from sample.hhk</b>")));
    }

    void indexWithNoRowsGivesTheFrameOnly() {
        m_index->setText(fixture(QStringLiteral("empty.hhk"), "<HTML>\r\n"));
        m_title->setText(QStringLiteral("T"));
        QCOMPARE(extract(), QStringList());
        QCOMPARE(
            m_viewer->toPlainText(),
            QStringLiteral("<html>\n<body>\n\n<p align=\"center\"><font size=\"5\"><b>T</b></font></p>\n\n"
                           "</body>\n</html>\n"));
    }

    void eightBitIndexShowsItsCharacters() {
        m_index->setText(fixture(QStringLiteral("cafe.hhk"), IndexWithKeyword("Caf\xE9 \x80")));
        m_title->setText(QStringLiteral("Menü"));
        QCOMPARE(extract(), QStringList());
        QVERIFY(m_viewer->toPlainText().contains(QStringLiteral("<b>Café €</b>")));
        QVERIFY(m_viewer->toPlainText().contains(QStringLiteral("<b>Menü</b>")));
    }

    void titleTheIndexsSetCannotHoldIsRefused() {
        m_index->setText(fixture(QStringLiteral("cafe.hhk"), IndexWithKeyword("Caf\xE9")));
        m_title->setText(QStringLiteral("日本語"));
        m_viewer->setPlainText(QStringLiteral("kept"));
        QCOMPARE(extract(),
                 QStringList{"The title contains characters that cannot be written in the character set "
                             "of this page (Windows-1252).  Please change the title and try again."});
        QCOMPARE(m_viewer->toPlainText(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(TestExtract)
#include "tst_extract.moc"
