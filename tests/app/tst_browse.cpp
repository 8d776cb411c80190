// The two browse dialogs as reused between presses: what they leave on screen when they close, the
// name they offer the next time, and the nothing they leave behind in the user's configuration.
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "ModalBox.h"
#include "app/HTMLMain.h"

using namespace quorvel;

namespace {

// The configuration folder of this run's "user", so what a dialog saves there can be seen and the
// real user's folder is never touched.
QTemporaryDir &ConfigHome() {
    static QTemporaryDir dir;
    return dir;
}

QStringList VisiblePopups() {
    QStringList popups;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Popup)
            popups << QString::fromLatin1(window->metaObject()->className());
    return popups;
}

QLineEdit *NameBox(QFileDialog *dialog) {
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// Keys go where a user's keys go: to an open popup first, else to the focused control.
void Press(Qt::Key key) {
    QWidget *target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    QTest::keyClick(target, key);
}

}  // namespace

class TestBrowse : public QObject {
    Q_OBJECT

public:
    // Runs before the application exists, so every setting Qt reads or writes for this process
    // lives under the folder.
    static void initMain() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome().path())); }

private:
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<QTemporaryDir> dir_;

    QString path(const char *name) const { return dir_->filePath(QLatin1String(name)); }

    // Runs a browse command and hands its dialog to use once it is up and showing the folder's
    // files. A dialog that use leaves open is cancelled, so a failed check fails the test, not the run.
    void browse(const char *button, const std::function<void(QFileDialog *)> &use) {
        ModalWatcher watcher([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) whenShowingFiles(dialog, use);
            if (modal->isVisible()) modal->close();
            return false;
        });
        form_->findChild<QPushButton *>(QLatin1String(button))->click();
    }

    static void whenShowingFiles(QFileDialog *dialog, const std::function<void(QFileDialog *)> &use) {
        auto *files = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTRY_VERIFY(files && files->model()->rowCount(files->rootIndex()) > 0);
        use(dialog);
    }

    static void typeAndAccept(QFileDialog *dialog, const QString &name) {
        NameBox(dialog)->clear();
        QTest::keyClicks(NameBox(dialog), name);
        QTest::keyClick(NameBox(dialog), Qt::Key_Return);
    }

private slots:
    void initTestCase() { QVERIFY(ConfigHome().isValid()); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        for (const char *name : {"help.hhk", "helper.hhk", "help.htm", "helper.htm"})
            QFile(path(name)).open(QIODevice::WriteOnly);
        // Both dialogs open in the current folder the first time.
        QDir::setCurrent(dir_->path());
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    // The name box's completion list is a window of its own. However the dialog closes while the
    // list shows, the list goes with it: left floating over the main window it took the next click.
    void noCompletionListOutlivesTheDialog_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("close");
        for (const char *button : {"btnHHKBrowse", "btnHTMLBrowse"})
            for (const char *close : {"Enter", "accept button", "Cancel", "Esc", "close box"})
                QTest::addRow("%s, %s", button, close) << button << close;
    }
    void noCompletionListOutlivesTheDialog() {
        QFETCH(QString, button);
        QFETCH(QString, close);
        bool listShown = false, closed = false;
        browse(qPrintable(button), [&](QFileDialog *dialog) {
            QTest::keyClicks(NameBox(dialog), QStringLiteral("hel"));
            QTRY_VERIFY(NameBox(dialog)->completer()->popup()->isVisible());
            listShown = true;
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            if (close == QLatin1String("Enter")) {
                Press(Qt::Key_Return);
            } else if (close == QLatin1String("accept button")) {
                buttons
                    ->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                             : QDialogButtonBox::Save)
                    ->click();
            } else if (close == QLatin1String("Cancel")) {
                buttons->button(QDialogButtonBox::Cancel)->click();
            } else if (close == QLatin1String("Esc")) {
                // The first Esc may only close the list, as for a user.
                for (int press = 0; press < 2 && dialog->isVisible(); ++press) Press(Qt::Key_Escape);
            } else {
                dialog->close();
            }
            closed = !dialog->isVisible();
        });
        QVERIFY(listShown);
        QVERIFY(closed);
        QCoreApplication::processEvents();
        QCOMPARE(VisiblePopups(), QStringList());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The name offered again is selected, so typing replaces it rather than adding to it.
    void offeredNameIsSelected_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("open dialog") << "btnHHKBrowse"
                                     << "help.hhk";
        QTest::newRow("save dialog") << "btnHTMLBrowse"
                                     << "help.htm";
    }
    void offeredNameIsSelected() {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        browse(qPrintable(button), [&](QFileDialog *dialog) { typeAndAccept(dialog, chosen); });
        QString offered, selected, typed;
        browse(qPrintable(button), [&](QFileDialog *dialog) {
            offered = NameBox(dialog)->text();
            selected = NameBox(dialog)->selectedText();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("index"));
            typed = NameBox(dialog)->text();
            dialog->reject();
        });
        QCOMPARE(offered, chosen);
        QCOMPARE(selected, chosen);
        QCOMPARE(typed, QStringLiteral("index"));
    }

    // A name typed and then cancelled is not offered the next time: the dialog opens as it was
    // before, with the name last chosen or with none.
    void cancelledNameIsForgotten_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("open dialog, nothing chosen yet") << "btnHHKBrowse"
                                                         << "";
        QTest::newRow("open dialog, a file chosen before") << "btnHHKBrowse"
                                                           << "help.hhk";
        QTest::newRow("save dialog, nothing chosen yet") << "btnHTMLBrowse"
                                                         << "";
        QTest::newRow("save dialog, a file chosen before") << "btnHTMLBrowse"
                                                           << "help.htm";
    }
    void cancelledNameIsForgotten() {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        if (!chosen.isEmpty())
            browse(qPrintable(button), [&](QFileDialog *dialog) { typeAndAccept(dialog, chosen); });
        browse(qPrintable(button), [&](QFileDialog *dialog) {
            NameBox(dialog)->clear();
            QTest::keyClicks(NameBox(dialog), QStringLiteral("typed.hhk"));
            dialog->reject();
        });
        QString offered;
        browse(qPrintable(button), [&](QFileDialog *dialog) {
            offered = NameBox(dialog)->text();
            dialog->reject();
        });
        QCOMPARE(offered, chosen);
    }

    // Qt's dialogs keep history, places and column widths in the user's configuration; this program
    // keeps nothing between runs, so the folder stays empty through opening, closing and quitting.
    void nothingIsWrittenToTheUsersConfiguration() {
        browse("btnHHKBrowse",
               [](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("help.hhk")); });
        browse("btnHTMLBrowse", [](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("out")); });
        browse("btnHHKBrowse", [](QFileDialog *dialog) { dialog->reject(); });
        form_.reset();
        const QDir config(ConfigHome().path());
        QCOMPARE(config.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_MAIN(TestBrowse)
#include "tst_browse.moc"
