// The skin engine: its settings, what it skins and when, and the tagged control it leaves alone.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "ModalBox.h"
#include "SkinLook.h"
#include "app/HTMLMain.h"
#include "app/Messages.h"
#include "app/SkinEngine.h"

using namespace quorvel;

// Builds a fresh main window for each test, finds the skin engine inside it, and checks what the
// engine does to palettes and style sheets. The tests look for two marks of the skin: a window
// takes the engine's colour in its palette, and a control satisfies WearsSkin. Modal windows are
// examined in a ModalWatcher callback, which must be in place before the call that opens them and
// which closes them so that the test can go on.
class TestSkin : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    // Borrowed: the form is the engine's parent and deletes it, so this pointer is good only
    // between init and cleanup.
    TsuiSkinEngine *engine_ = nullptr;

    bool skinned(const QWidget *control) const { return WearsSkin(*engine_, control); }

private slots:
    // Qt Test runs this before each test slot and skips the slot if the check here fails, so the
    // tests use engine_ without testing it for null.
    void init() {
        form_ = std::make_unique<TForm1>();
        engine_ = form_->findChild<TsuiSkinEngine *>(QStringLiteral("suiSkinEngine1"));
        QVERIFY(engine_);
    }
    void cleanup() { form_.reset(); }

    void settings() {
        QCOMPARE(engine_->parent(), form_.get());
        // Properties are read by name. An unknown name gives an invalid QVariant, which converts
        // to false, 0 or an empty string, so a renamed property fails here too.
        QCOMPARE(engine_->property("Active").toBool(), true);
        QCOMPARE(engine_->property("SkinData").toString(), QStringLiteral(":/skin"));
        QCOMPARE(engine_->property("SkinAllForms").toBool(), true);
        QCOMPARE(engine_->property("SkinDialogs").toBool(), true);
        QCOMPARE(engine_->property("DrawScrollBar").toBool(), true);
        QCOMPARE(engine_->property("DisabledTag").toInt(), 9999);
        QCOMPARE(engine_->property("ResSysMenuMin").toString(), QStringLiteral("Mi&nimize"));
        QCOMPARE(engine_->property("ResSysMenuMax").toString(), QStringLiteral("Ma&ximize/Restore"));
        QCOMPARE(engine_->property("ResSysMenuClose").toString(), QStringLiteral("&Close"));
        // The built-in skin loaded whole: every colour name was replaced.
        QVERIFY(engine_->styleSheet().contains(QStringLiteral("QScrollBar")));
        QVERIFY(!engine_->styleSheet().contains(QLatin1Char('@')));
        QVERIFY(engine_->windowColor().isValid());
    }

    void mainWindowIsSkinnedWhenFirstShown() {
        auto *label = form_->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(!skinned(label));
        form_->show();
        QCOMPARE(form_->palette().color(QPalette::Window), engine_->windowColor());
        for (QWidget *control : form_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!control->isWindow()) QVERIFY2(skinned(control), qPrintable(control->objectName()));
        // Labels take the skin's text colour; the viewer's scroll bar is drawn by the skin too.
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x1B, 0x26, 0x35));
        auto *memo = form_->findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
        QVERIFY(memo->verticalScrollBar()->testAttribute(Qt::WA_StyleSheet));
    }

    // A control tagged with the disabled tag, and the container around it, keep their own look.
    void taggedControlIsLeftAlone() {
        QWidget form;
        auto *plain = new QLabel(QStringLiteral("plain"), &form);
        auto *box = new QWidget(&form);
        auto *link = new QLabel(QStringLiteral("link"), box);
        auto *beside = new QPushButton(QStringLiteral("beside"), box);
        link->setProperty(kTagProperty, kUnskinnedTag);
        // Blue and underlined are set by hand so that a skin reaching the link would show as a
        // changed palette or font.
        QPalette linkPalette = link->palette();
        linkPalette.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(linkPalette);
        QFont linkFont = link->font();
        linkFont.setUnderline(true);
        link->setFont(linkFont);
        engine_->registerForm(&form);
        form.show();

        QVERIFY(skinned(plain));
        QVERIFY(skinned(beside));
        // A Qt style sheet also applies to the descendants of its widget, so one set on box would
        // reach link. That is why box stays bare while beside, inside it, is skinned by itself.
        QVERIFY(!skinned(box));
        QVERIFY(link->styleSheet().isEmpty());
        QVERIFY(!link->testAttribute(Qt::WA_StyleSheet));
        // Qt puts a style object of its own in front of a widget that has a style sheet, so
        // getting the application's style back shows that none applies.
        QCOMPARE(link->style(), QApplication::style());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(link->font(), linkFont);
    }

    void aboutWindowIsSkinnedExceptItsLink() {
        form_->show();
        // Stands unless the callback replaces it, so a button that opens nothing fails the test
        // instead of passing with an empty list.
        QStringList faults{QStringLiteral("About not opened")};
        ModalWatcher watcher([&](QWidget *about) {
            faults = AboutLookFaults(*engine_, about);
            about->close();
            return false;
        });
        form_->findChild<QPushButton *>(QStringLiteral("btnAbout"))->click();
        QCOMPARE(faults, QStringList());
    }

    void messageBoxesAndFileDialogsAreSkinnedAsTheyOpen() {
        form_->show();
        QStringList skinnedOnOpen;
        ModalWatcher watcher([&](QWidget *modal) {
            if (engine_->isSkinned(modal) &&
                modal->palette().color(QPalette::Window) == engine_->windowColor())
                skinnedOnOpen << QString::fromLatin1(modal->metaObject()->className());
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                if (!skinned(box->findChild<QDialogButtonBox *>()))
                    skinnedOnOpen << QStringLiteral("bare buttons");
            }
            modal->close();
            return true;
        });
        ShowWarning(form_.get(), QStringLiteral("skinned?"));
        form_->findChild<QPushButton *>(QStringLiteral("btnHHKBrowse"))->click();
        // Names are added as the windows open, so this checks order and count as well: an
        // unskinned window leaves its name out, and bare buttons add an entry that matches
        // nothing.
        QCOMPARE(skinnedOnOpen, (QStringList{"QMessageBox", "quorvel::BrowseDialog"}));
    }

    void settingsTakeEffectAtOnce() {
        form_->show();
        auto *memo = form_->findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
        // Taken from the application, since the form already wears the skin's palette at this
        // point.
        const QColor unskinned = QApplication::palette().color(QPalette::Window);

        engine_->setDrawScrollBar(false);
        QVERIFY(!engine_->styleSheet().contains(QStringLiteral("QScrollBar")));
        QVERIFY(skinned(memo));

        engine_->setActive(false);
        QVERIFY(memo->styleSheet().isEmpty());
        QCOMPARE(form_->palette().color(QPalette::Window), unskinned);

        engine_->setActive(true);
        QVERIFY(skinned(memo));
        QCOMPARE(form_->palette().color(QPalette::Window), engine_->windowColor());
    }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
