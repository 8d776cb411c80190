// The About command on the real main window: the window it opens is modal, owned, skinned with
// the link left alone, and every way of closing it gives back the main window as it was.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "ClosingWays.h"
#include "SkinLook.h"
#include "UrlRecorder.h"
#include "about/About.h"
#include "about/CLabels.h"
#include "app/HTMLMain.h"
#include "app/SkinEngine.h"

using namespace quorvel;

class TestAboutCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensModalAndSkinned();
    void closing_data();
    void closing();

private:
    // Presses About; `whileOpen` gets the About window once it is up and active, and should close it.
    // One left open is closed after a while, so a fault fails the test instead of hanging it.
    void pressAbout(const std::function<void(TForm2 *)> &whileOpen);

    template <typename T = QWidget>
    T *control(const char *name) const {
        return main_->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<TForm1> main_;
    bool leftOpen_ = false;
};

void TestAboutCommand::init() {
    main_ = std::make_unique<TForm1>();
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    leftOpen_ = false;
}

void TestAboutCommand::cleanup() {
    main_.reset();
}

void TestAboutCommand::pressAbout(const std::function<void(TForm2 *)> &whileOpen) {
    // The timers belong to the main window, so none outlives the test, and a check that fails
    // before whileOpen is done still has the window closed rather than its loop left running.
    QTimer::singleShot(0, main_.get(), [this, whileOpen] {
        QPointer<QWidget> opened(QApplication::activeModalWidget());
        QTimer::singleShot(10000, main_.get(), [opened] {
            if (opened) opened->close();
        });
        auto *about = qobject_cast<TForm2 *>(opened.data());
        QVERIFY2(about, "the About command opened no modal window");
        QTRY_COMPARE(QApplication::activeWindow(), about);
        whileOpen(about);
        QTimer::singleShot(2000, main_.get(), [this, opened] {
            if (opened && opened->isVisible()) {
                leftOpen_ = true;
                opened->close();
            }
        });
    });
    auto *btnAbout = control<QPushButton>("btnAbout");
    QTest::mouseClick(btnAbout, Qt::LeftButton);
}

void TestAboutCommand::opensModalAndSkinned() {
    auto *engine = main_->findChild<TsuiSkinEngine *>();
    QVERIFY(engine);
    int opened = 0;
    pressAbout([&](TForm2 *about) {
        ++opened;
        QCOMPARE(about->parentWidget(), main_.get());
        QVERIFY(about->isModal());
        QCOMPARE(QApplication::activeModalWidget(), about);
        // The main window is blocked: a click on About there opens nothing. A second window that
        // opened anyway is noted and closed, by a timer that ends with this check.
        bool secondOpened = false;
        QTimer look;
        look.setSingleShot(true);
        connect(&look, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != about) {
                secondOpened = true;
                modal->close();
            }
        });
        look.start(200);
        QWidget *btnAbout = control("btnAbout");
        QTest::mouseClick(btnAbout, Qt::LeftButton);
        QTRY_VERIFY(!look.isActive());
        QVERIFY(!secondOpened);
        QCOMPARE(QApplication::activeModalWidget(), about);

        QCOMPARE(AboutLookFaults(*engine, about), QStringList());
        auto *link = about->findChild<TOHUrlLabel *>(QStringLiteral("OHUrlLabel1"));
        // The skin's label colour does not reach the link, which still answers the pointer.
        UrlRecorder recorder({QStringLiteral("mailto")});
        QTest::mouseMove(about, QPoint(2, 2));
        QTest::mouseMove(link, link->rect().center());
        QCOMPARE(link->fontColor(), link->HotColor());
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(recorder.opened.size(), 1);
        QCOMPARE(link->fontColor(), link->VLinkColor());

        QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    QCOMPARE(opened, 1);
    QVERIFY(!leftOpen_);
}

void TestAboutCommand::closing_data() {
    AddClosingRows();
}

void TestAboutCommand::closing() {
    QFETCH(CloseAbout, close);

    control<QLineEdit>("edTitle")->setText(QStringLiteral("A title"));
    control<QLineEdit>("edHHKFile")->setText(QStringLiteral("/tmp/some index.hhk"));
    control<QLineEdit>("edOutput")->setText(QStringLiteral("/tmp/page.htm"));
    auto *memo = control<QPlainTextEdit>("HTMLMemo");
    memo->setPlainText(QStringLiteral("<html>\n<body>\nedited by hand\n</body>\n</html>"));
    QTextCursor caret = memo->textCursor();
    caret.setPosition(9);
    memo->setTextCursor(caret);

    QPointer<TForm2> opened;
    pressAbout([&](TForm2 *about) {
        opened = about;
        close(about);
    });
    QVERIFY(!leftOpen_);
    QVERIFY(!opened || !opened->isVisible());
    // Nothing of it stays behind once the loop has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(opened.isNull());
    QVERIFY(main_->findChildren<TForm2 *>().isEmpty());

    // Focus goes back to the button that opened it. The offscreen platform, unlike a window
    // manager, does not reactivate the main window by itself.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(main_->focusWidget(), control("btnAbout"));
    main_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), main_.get());
    QCOMPARE(QApplication::focusWidget(), control("btnAbout"));
    QCOMPARE(control<QLineEdit>("edTitle")->text(), QStringLiteral("A title"));
    QCOMPARE(control<QLineEdit>("edHHKFile")->text(), QStringLiteral("/tmp/some index.hhk"));
    QCOMPARE(control<QLineEdit>("edOutput")->text(), QStringLiteral("/tmp/page.htm"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("<html>\n<body>\nedited by hand\n</body>\n</html>"));
    QCOMPARE(memo->textCursor().position(), 9);
}

QTEST_MAIN(TestAboutCommand)
#include "tst_aboutcommand.moc"
