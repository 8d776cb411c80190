// The About window on its own: its settings, controls, fonts, focus, ways of closing and its link.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <functional>
#include <memory>

#include "ClosingWays.h"
#include "UrlRecorder.h"
#include "about/About.h"
#include "about/Artwork.h"
#include "about/CLabels.h"
#include "about/SkinTag.h"

using namespace quorvel;

namespace {
const QString kContact = QStringLiteral(QUORVEL_CONTACT_EMAIL);
}

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowSettings();
    void controls_data();
    void controls();
    void fonts_data();
    void fonts();
    void picture();
    void linkLabel();
    void linkClickOpensMailOnce();
    void onlyCloseTakesFocus();
    void closing_data();
    void closing();
    void escapeDoesNotClose();
    void iconSizes();

private:
    // Finds a child of the window by object name and type. A missing name or a wrong type gives
    // null and a warning, so callers check the result before using it.
    template <typename T = QWidget>
    T *control(const char *name) const {
        auto *w = form_->findChild<T *>(QLatin1String(name));
        if (!w) qWarning("no control %s", name);
        return w;
    }

    int runModal(const std::function<void()> &act, int graceMs = 2000);
    // What exec() returns when a timer had to close the window. It must differ from
    // QDialog::Accepted (1) and QDialog::Rejected (0), or a window that stayed open would pass for
    // one the user closed.
    static constexpr int kStillOpen = 42;

    QWidget *owner_ = nullptr;
    TForm2 *form_ = nullptr;
};

// Qt Test runs this before each test function and each data row, so every row starts with a new
// window that has not been shown yet.
void TestAbout::init() {
    owner_ = new QWidget;
    owner_->resize(400, 300);
    owner_->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner_));
    form_ = new TForm2(owner_);
}

// The window is a child of owner_ and is deleted with it, which also stops the timers runModal
// hung on it. Both pointers dangle until the next init sets them again.
void TestAbout::cleanup() {
    delete owner_;
}

void TestAbout::windowSettings() {
    QCOMPARE(form_->objectName(), QStringLiteral("Form2"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("About Quorvel"));
    QCOMPARE(form_->parentWidget(), owner_);
    QCOMPARE(form_->size(), QSize(337, 195));
    QCOMPARE(form_->minimumSize(), QSize(337, 195));
    // Least and greatest size are both the actual size, so the user cannot resize the window.
    QCOMPARE(form_->maximumSize(), QSize(337, 195));
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    // The base font that the rows named "inherits" in fonts_data expect again on the controls: 11
    // pixels, bold.
    QCOMPARE(form_->font().pixelSize(), 11);
    QVERIFY(form_->font().bold());

    // Centred on the screen, not on its owner, which sits in a corner.
    owner_->move(0, 0);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    const QPoint centre = form_->screen()->availableGeometry().center();
    // geometry() leaves out the window frame, so it is the area inside the title bar and borders
    // that must be centred, to the pixel.
    QCOMPARE(form_->geometry().center(), centre);
}

void TestAbout::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // The position in least is exact, but its width and height are lower bounds: Label1 must start
    // at (144, 8) and may be wider than 138 where the face in use needs more room.
    QTest::addColumn<QRect>("least");
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, const char *cls, QRect r, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << r << text;
    };
    row("Image1", "QLabel", {8, 8, 129, 129}, QString());
    row("Label1", "QLabel", {144, 8, 138, 29}, QStringLiteral("Quorvel"));
    row("Label2", "QLabel", {144, 40, 73, 13}, QStringLiteral("Version : 1.0"));
    // An empty text means the wording is not compared; controls() then asks only that the label
    // shows something, and not even that of Image1, which holds a picture.
    row("Label5", "QLabel", {146, 64, 99, 13}, QString());
    row("Label4", "QLabel", {144, 80, 148, 13}, QString());
    row("Label3", "QLabel", {144, 104, 185, 26},
        QStringLiteral("HTML file generator to convert structured .hhk files to .htm"));
    row("Label6", "QLabel", {8, 152, 175, 13}, QStringLiteral("Questions / Problems?  Email :"));
    row("OHUrlLabel1", "quorvel::TOHUrlLabel", {40, 172, 103, 13}, kContact);
    row("btnClose", "QPushButton", {224, 160, 107, 25}, QStringLiteral("&Close"));
}

// Each control sits where the layout puts it, at least at its size, and shows all of its text.
void TestAbout::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, least);
    QFETCH(QString, text);

    // The temporary byte array lives until the end of this statement, long enough for control() to
    // use the pointer.
    QWidget *w = control(name.toLatin1().constData());
    QVERIFY(w);
    // className() names the object's own class, not a base, so a plain QLabel in place of the link
    // label fails here.
    QCOMPARE(w->metaObject()->className(), className.toLatin1());
    QCOMPARE(w->pos(), least.topLeft());
    QVERIFY(w->width() >= least.width());
    QVERIFY(w->height() >= least.height());
    QVERIFY2(form_->rect().contains(w->geometry()), "control runs off the window");

    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (!text.isEmpty()) QCOMPARE(l->text(), text);
        if (name != QLatin1String("Image1")) QVERIFY(!l->text().isEmpty());
        // A wrapping label is judged by the height its text needs at its present width; one that
        // does not wrap must have room for its whole size hint in both directions.
        if (l->wordWrap())
            QVERIFY(l->height() >= l->heightForWidth(l->width()));
        else
            QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(),
                     "text clipped");
    } else if (auto *b = qobject_cast<QPushButton *>(w)) {
        QCOMPARE(b->text(), text);
        // Unlike a label, the button may not grow: it must be exactly 107 by 25.
        QCOMPARE(b->size(), least.size());
    }
}

void TestAbout::fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");

    // Qt Test stores a string literal in a QString column as a QString, so these rows need no
    // conversion of their own.
    QTest::newRow("Label1 large") << "Label1"
                                  << "MS Sans Serif" << 24 << true << false;
    QTest::newRow("Label2 inherits") << "Label2"
                                     << "MS Sans Serif" << 11 << true << false;
    QTest::newRow("Label3 inherits") << "Label3"
                                     << "MS Sans Serif" << 11 << true << false;
    QTest::newRow("Label4 inherits") << "Label4"
                                     << "MS Sans Serif" << 11 << true << false;
    QTest::newRow("Label5 Tahoma") << "Label5"
                                   << "Tahoma" << 11 << true << false;
    QTest::newRow("Label6 inherits") << "Label6"
                                     << "MS Sans Serif" << 11 << true << false;
    QTest::newRow("link underlined, not bold") << "OHUrlLabel1"
                                               << "MS Sans Serif" << 11 << false << true;
    QTest::newRow("btnClose inherits") << "btnClose"
                                       << "MS Sans Serif" << 11 << true << false;
}

void TestAbout::fonts() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, underline);

    QWidget *w = control(name.toLatin1().constData());
    QVERIFY(w);
    const QFont f = w->font();
    // The first family is the face asked for, whether or not the system has it; those after it are
    // the ones to fall back on.
    QCOMPARE(f.families().value(0), family);
    QVERIFY2(f.families().size() > 1, "no stand-in face for a face Linux lacks");
    QCOMPARE(f.pixelSize(), pixels);
    QCOMPARE(f.bold(), bold);
    QCOMPARE(f.underline(), underline);
    // Whatever face stands in, it is drawn at the asked size.
    QCOMPARE(QFontInfo(f).pixelSize(), pixels);
}

void TestAbout::picture() {
    auto *image = control<QLabel>("Image1");
    QVERIFY(image);
    const QPixmap picture = image->pixmap();
    QVERIFY(!picture.isNull());
    // The picture is one pixel smaller each way than the 129 by 129 label. Unscaled and aligned to
    // the top left, it leaves the spare pixel at the right and bottom.
    QCOMPARE(picture.size(), QSize(128, 128));
    QVERIFY(!image->hasScaledContents());
    QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // The grey ground is part of the picture: its corners are opaque light grey.
    const QImage img = picture.toImage();
    for (QPoint corner : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 127), QPoint(127, 127)}) {
        const QColor c = img.pixelColor(corner);
        QCOMPARE(c.alpha(), 255);
        // Equal red, green and blue make a grey, and the bounds admit 193 to 254, so pure white
        // fails as well as a darker grey.
        QVERIFY(c.red() == c.green() && c.green() == c.blue() && c.red() > 192 && c.red() < 255);
    }
}

void TestAbout::linkLabel() {
    auto *link = control<TOHUrlLabel>("OHUrlLabel1");
    QVERIFY(link);
    QCOMPARE(link->text(), kContact);
    // The label holds the address as plain text, with the space and the slash of the subject
    // unencoded; linkClickOpensMailOnce checks what becomes of them in the opened URL.
    QCOMPARE(link->URL(),
             QStringLiteral("mailto:") + kContact + QStringLiteral("?subject=Quorvel Question/Comment"));
    QCOMPARE(link->property(kTagProperty).toInt(), kUnskinnedTag);
    QCOMPARE(link->fontColor(), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
}

void TestAbout::linkClickOpensMailOnce() {
    // The recorder must be in place before the click, or the desktop's own mail program would be
    // asked to open the link. Its destructor gives the scheme back when the test ends, even after
    // a failed check.
    UrlRecorder recorder({QStringLiteral("mailto")});
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    auto *link = control<TOHUrlLabel>("OHUrlLabel1");
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // A link opened both by the label and by a second handler would count two here. The check also
    // guards first(), which needs a non-empty list.
    QCOMPARE(recorder.opened.size(), 1);
    const QUrl url = recorder.opened.first();
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), kContact);
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Quorvel Question/Comment"));
    QVERIFY(form_->isVisible());
}

void TestAbout::onlyCloseTakesFocus() {
    for (QWidget *w : form_->findChildren<QWidget *>()) {
        if (w->objectName() == QLatin1String("btnClose"))
            QVERIFY(w->focusPolicy() & Qt::TabFocus);
        else
            QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
    }
    form_->show();
    // Keyboard focus comes with activation, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QCOMPARE(form_->focusWidget(), control("btnClose"));
    // With a single control in the tab order, Tab goes round to the same button.
    QTest::keyClick(form_, Qt::Key_Tab);
    QCOMPARE(form_->focusWidget(), control("btnClose"));
}

void TestAbout::closing_data() {
    AddClosingRows();
}

// Runs the window modally as the About command does; `act` runs once it is up and active.
// A window that fails to close is closed after a while, so a fault fails the test, not the run.
// The timers belong to the window, so none outlives the test, and a check that fails before act
// still has the window closed rather than its loop left running.
int TestAbout::runModal(const std::function<void()> &act, int graceMs) {
    // The zero timer fires only once exec() below runs its event loop. Capturing by reference is
    // sound because this call does not return before exec() does.
    QTimer::singleShot(0, form_, [&] {
        // Armed before the checks, because a failed one returns from the lambda and would leave
        // nothing to end exec(). Ten seconds outlast the five that QTRY_COMPARE waits by default.
        QTimer::singleShot(10000, form_, [this] { form_->done(kStillOpen); });
        QTRY_COMPARE(QApplication::activeWindow(), form_);
        QCOMPARE(QApplication::activeModalWidget(), form_);
        act();
        // Counted from the end of act, this gives the window graceMs to close by itself. If it
        // does, exec() has already returned the real result.
        QTimer::singleShot(graceMs, form_, [this] { form_->done(kStillOpen); });
    });
    return form_->exec();
}

void TestAbout::closing() {
    QFETCH(CloseAbout, close);
    QFETCH(int, result);

    // A way of closing that has no effect gives kStillOpen instead of the row's result. So does a
    // check that fails inside close, since it returns from that function only and leaves the
    // window to the timer.
    QCOMPARE(runModal([&] { close(form_); }), result);
    QVERIFY(!form_->isVisible());
}

void TestAbout::escapeDoesNotClose() {
    const int result = runModal(
        [&] {
            // Esc goes once to the window itself and once to the control with the focus, which may
            // handle the key differently before the window sees it.
            QTest::keyClick(form_, Qt::Key_Escape);
            QTest::keyClick(form_->focusWidget(), Qt::Key_Escape);
        },
        300);
    // Here the timer's result is the one wanted: it shows that neither key press ended the dialog.
    // The shorter grace of 300 ms keeps a passing run from waiting the full two seconds.
    QCOMPARE(result, kStillOpen);
}

void TestAbout::iconSizes() {
    const QIcon icon = QuorvelIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int n : {16, 24, 32, 48, 64, 128}) {
        // Both checks are needed: QIcon can shrink a larger image to the size asked for, so the
        // pixmap alone would not show that the icon holds an image of that size.
        QVERIFY2(sizes.contains(QSize(n, n)), qPrintable(QString::number(n)));
        QCOMPARE(icon.pixmap(QSize(n, n)).size(), QSize(n, n));
    }
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
