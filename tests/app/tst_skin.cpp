// The skin engine: its settings, what it skins and when, and the tagged control it leaves alone.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "HTMLMain.h"
#include "Messages.h"
#include "ModalBox.h"
#include "SkinEngine.h"

class TestSkin : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> m_form;
    TsuiSkinEngine *m_engine = nullptr;

    bool skinned(const QWidget *control) const { return control->styleSheet() == m_engine->StyleSheet(); }

private slots:
    void init() {
        m_form = std::make_unique<TForm1>();
        m_engine = m_form->findChild<TsuiSkinEngine *>(QStringLiteral("suiSkinEngine1"));
        QVERIFY(m_engine);
    }
    void cleanup() { m_form.reset(); }

    void settings() {
        QCOMPARE(m_engine->parent(), m_form.get());
        QCOMPARE(m_engine->property("Active").toBool(), true);
        QCOMPARE(m_engine->property("SkinData").toString(), QStringLiteral(":/skin"));
        QCOMPARE(m_engine->property("SkinAllForms").toBool(), true);
        QCOMPARE(m_engine->property("SkinDialogs").toBool(), true);
        QCOMPARE(m_engine->property("DrawScrollBar").toBool(), true);
        QCOMPARE(m_engine->property("DisabledTag").toInt(), 9999);
        QCOMPARE(m_engine->property("ResSysMenuMin").toString(), QStringLiteral("Mi&nimize"));
        QCOMPARE(m_engine->property("ResSysMenuMax").toString(), QStringLiteral("Ma&ximize/Restore"));
        QCOMPARE(m_engine->property("ResSysMenuClose").toString(), QStringLiteral("&Close"));
        // The built-in skin loaded whole: every colour name was replaced.
        QVERIFY(m_engine->StyleSheet().contains(QStringLiteral("QScrollBar")));
        QVERIFY(!m_engine->StyleSheet().contains(QLatin1Char('@')));
        QVERIFY(m_engine->WindowColor().isValid());
    }

    void mainWindowIsSkinnedWhenFirstShown() {
        auto *label = m_form->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(!skinned(label));
        m_form->show();
        QCOMPARE(m_form->palette().color(QPalette::Window), m_engine->WindowColor());
        for (QWidget *control : m_form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!control->isWindow()) QVERIFY2(skinned(control), qPrintable(control->objectName()));
        // Labels take the skin's text colour; the viewer's scroll bar is drawn by the skin too.
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x1B, 0x26, 0x35));
        auto *memo = m_form->findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
        QVERIFY(memo->verticalScrollBar()->testAttribute(Qt::WA_StyleSheet));
    }

    // A control tagged with the disabled tag, and the container around it, keep their own look.
    void taggedControlIsLeftAlone() {
        QWidget form;
        auto *plain = new QLabel(QStringLiteral("plain"), &form);
        auto *box = new QWidget(&form);
        auto *link = new QLabel(QStringLiteral("link"), box);
        auto *beside = new QPushButton(QStringLiteral("beside"), box);
        link->setProperty(TsuiSkinEngine::TagProperty, 9999);
        QPalette linkPalette = link->palette();
        linkPalette.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(linkPalette);
        QFont linkFont = link->font();
        linkFont.setUnderline(true);
        link->setFont(linkFont);
        m_engine->RegisterForm(&form);
        form.show();

        QVERIFY(skinned(plain));
        QVERIFY(skinned(beside));
        QVERIFY(!skinned(box));
        QVERIFY(link->styleSheet().isEmpty());
        QVERIFY(!link->testAttribute(Qt::WA_StyleSheet));
        QCOMPARE(link->style(), QApplication::style());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(link->font(), linkFont);
    }

    void aboutWindowIsSkinnedExceptItsLink() {
        m_form->show();
        bool formSkinned = false, closeSkinned = false, linkUntouched = false;
        ModalWatcher watcher([&](QWidget *about) {
            formSkinned = m_engine->IsSkinned(about);
            closeSkinned = skinned(about->findChild<QWidget *>(QStringLiteral("btnClose")));
            auto *link = about->findChild<QWidget *>(QStringLiteral("OHUrlLabel1"));
            linkUntouched = link->styleSheet().isEmpty() && !link->testAttribute(Qt::WA_StyleSheet);
            about->close();
            return false;
        });
        m_form->findChild<QPushButton *>(QStringLiteral("btnAbout"))->click();
        QVERIFY(formSkinned);
        QVERIFY(closeSkinned);
        QVERIFY(linkUntouched);
    }

    void messageBoxesAndFileDialogsAreSkinnedAsTheyOpen() {
        m_form->show();
        QStringList skinnedOnOpen;
        ModalWatcher watcher([&](QWidget *modal) {
            if (m_engine->IsSkinned(modal) &&
                modal->palette().color(QPalette::Window) == m_engine->WindowColor())
                skinnedOnOpen << QString::fromLatin1(modal->metaObject()->className());
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                if (!skinned(box->findChild<QDialogButtonBox *>()))
                    skinnedOnOpen << QStringLiteral("bare buttons");
            }
            modal->close();
            return true;
        });
        quorvel::ShowWarning(m_form.get(), QStringLiteral("skinned?"));
        m_form->findChild<QPushButton *>(QStringLiteral("btnHHKBrowse"))->click();
        QCOMPARE(skinnedOnOpen, (QStringList{"QMessageBox", "BrowseDialog"}));
    }

    void settingsTakeEffectAtOnce() {
        m_form->show();
        auto *memo = m_form->findChild<QPlainTextEdit *>(QStringLiteral("HTMLMemo"));
        const QColor unskinned = QApplication::palette().color(QPalette::Window);

        m_engine->setDrawScrollBar(false);
        QVERIFY(!m_engine->StyleSheet().contains(QStringLiteral("QScrollBar")));
        QVERIFY(skinned(memo));

        m_engine->setActive(false);
        QVERIFY(memo->styleSheet().isEmpty());
        QCOMPARE(m_form->palette().color(QPalette::Window), unskinned);

        m_engine->setActive(true);
        QVERIFY(skinned(memo));
        QCOMPARE(m_form->palette().color(QPalette::Window), m_engine->WindowColor());
    }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
