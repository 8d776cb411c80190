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

#include "HTMLMain.h"
#include "SkinEngine.h"
#include "UrlRecorder.h"
#include "about/About.h"
#include "about/CLabels.h"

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
        return main->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<TForm1> main;
    bool leftOpen = false;
};

void TestAboutCommand::init() {
    main = std::make_unique<TForm1>();
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    leftOpen = false;
}

void TestAboutCommand::cleanup() {
    main.reset();
}

void TestAboutCommand::pressAbout(const std::function<void(TForm2 *)> &whileOpen) {
    // The timers belong to the main window, so none outlives the test, and a check that fails
    // before whileOpen is done still has the window closed rather than its loop left running.
    QTimer::singleShot(0, main.get(), [this, whileOpen] {
        QPointer<QWidget> opened(QApplication::activeModalWidget());
        QTimer::singleShot(10000, main.get(), [opened] {
            if (opened) opened->close();
        });
        auto *about = qobject_cast<TForm2 *>(opened.data());
        QVERIFY2(about, "the About command opened no modal window");
        QTRY_COMPARE(QApplication::activeWindow(), about);
        whileOpen(about);
        QTimer::singleShot(2000, main.get(), [this, opened] {
            if (opened && opened->isVisible()) {
                leftOpen = true;
                opened->close();
            }
        });
    });
    auto *btnAbout = control<QPushButton>("btnAbout");
    QTest::mouseClick(btnAbout, Qt::LeftButton);
}

void TestAboutCommand::opensModalAndSkinned() {
    auto *engine = main->findChild<TsuiSkinEngine *>();
    QVERIFY(engine);
    int opened = 0;
    pressAbout([&](TForm2 *about) {
        ++opened;
        QCOMPARE(about->parentWidget(), main.get());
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

        QVERIFY(engine->IsSkinned(about));
        for (const char *name : {"Label1", "Label3", "btnClose"})
            QVERIFY2(!about->findChild<QWidget *>(QLatin1String(name))->styleSheet().isEmpty(), name);
        auto *link = about->findChild<TOHUrlLabel *>(QStringLiteral("OHUrlLabel1"));
        QCOMPARE(link->styleSheet(), QString());
        QCOMPARE(link->fontColor(), QColor(0, 0, 255));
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
    QVERIFY(!leftOpen);
}

void TestAboutCommand::closing_data() {
    QTest::addColumn<std::function<void(TForm2 *)>>("close");

    using Close = std::function<void(TForm2 *)>;
    auto button = [](TForm2 *f) { return f->findChild<QPushButton *>(QStringLiteral("btnClose")); };
    QTest::newRow("btnClose") << Close([=](TForm2 *f) { QTest::mouseClick(button(f), Qt::LeftButton); });
    QTest::newRow("Alt+C") << Close([](TForm2 *f) { QTest::keyClick(f, Qt::Key_C, Qt::AltModifier); });
    QTest::newRow("Enter on btnClose")
        << Close([=](TForm2 *f) { QTest::keyClick(button(f), Qt::Key_Return); });
    QTest::newRow("close box") << Close([](TForm2 *f) { f->close(); });
    QTest::newRow("Esc first, then close box") << Close([](TForm2 *f) {
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(f->isVisible());
        f->close();
    });
}

void TestAboutCommand::closing() {
    QFETCH(std::function<void(TForm2 *)>, close);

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
    QVERIFY(!leftOpen);
    QVERIFY(!opened || !opened->isVisible());
    // Nothing of it stays behind once the loop has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(opened.isNull());
    QVERIFY(main->findChildren<TForm2 *>().isEmpty());

    // Focus goes back to the button that opened it. The offscreen platform, unlike a window
    // manager, does not reactivate the main window by itself.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(main->focusWidget(), control("btnAbout"));
    main->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), main.get());
    QCOMPARE(QApplication::focusWidget(), control("btnAbout"));
    QCOMPARE(control<QLineEdit>("edTitle")->text(), QStringLiteral("A title"));
    QCOMPARE(control<QLineEdit>("edHHKFile")->text(), QStringLiteral("/tmp/some index.hhk"));
    QCOMPARE(control<QLineEdit>("edOutput")->text(), QStringLiteral("/tmp/page.htm"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("<html>\n<body>\nedited by hand\n</body>\n</html>"));
    QCOMPARE(memo->textCursor().position(), 9);
}

QTEST_MAIN(TestAboutCommand)
#include "tst_aboutcommand.moc"
