// TOHUrlLabel driven with real pointer events: its colour after each sequence that matters,
// and what a click opens.
#include <QColor>
#include <QEnterEvent>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "UrlRecorder.h"
#include "about/CLabels.h"

using namespace quorvel;

namespace {
// These match the colours a fresh label reports in defaults(): blue for LinkColor, navy for
// VLinkColor, red for both ALinkColor and HotColor.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
// Neither of these is a default of the label or the green that the table sets, so a row expecting
// one cannot pass by showing some other colour.
const QColor kHot(255, 128, 0);
const QColor kActive(128, 0, 128);
}  // namespace

// Each test gets a new host window, label and recorder from init(), and cleanup() removes them, so
// no visited state or pressed button carries over. Most cases are rows of
// colourAfterEvents_data(): run() plays a row's text steps on the label, then colourAfterEvents()
// checks the colour shown, the stored colours and the number of URLs opened. The remaining tests
// click directly or call run() with their own steps.
class TestOHUrlLabel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // data-driven one, so every row starts with an unvisited label.
    void init();
    void cleanup();
    void defaults();
    void colourAfterEvents_data();
    void colourAfterEvents();
    void clickOpensUrlOnce();
    void clickOpensCaptionWithoutUrl();
    void visitedLastsForTheLabelsLife();

private:
    void run(const QStringList &steps);
    QPoint point(const QString &where) const;

    QWidget *host_ = nullptr;
    TOHUrlLabel *label_ = nullptr;
    UrlRecorder *recorder_ = nullptr;
    // Buttons pressed by run() and not yet released. Rows such as "enter", "press" end with one
    // down, and cleanup() reads this to know what to let go.
    Qt::MouseButtons held_;
};

void TestOHUrlLabel::init() {
    host_ = new QWidget;
    host_->resize(300, 120);
    // The host owns the label as its child, so deleting the host in cleanup() deletes the label
    // too.
    label_ = new TOHUrlLabel(host_);
    // The caption is itself a URL in the recorder's scheme, but differs from the URL property, so
    // a test can tell which of the two a click opened.
    label_->setText(QStringLiteral("quorveltest:caption"));
    // The label is smaller than the host and away from its corner: it covers x 60 to 179 and y 40
    // to 59. That leaves host point 5,5 as a place to park the pointer outside it.
    label_->setGeometry(60, 40, 120, 20);
    label_->setURL(QStringLiteral("quorveltest:target"));
    // Distinct hover and press colours, so the table tells every colour apart.
    label_->setHotColor(kHot);
    label_->setALinkColor(kActive);
    recorder_ = new UrlRecorder({QStringLiteral("quorveltest")});
    host_->show();
    // Pointer moves mean nothing until the window is on screen, so the wait comes before the first
    // one.
    QVERIFY(QTest::qWaitForWindowExposed(host_));
    QTest::mouseMove(host_, QPoint(5, 5));
}

void TestOHUrlLabel::cleanup() {
    // Leave the pointer off the label with no button held, so the next label starts untouched.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
        if (held_ & button) QTest::mouseRelease(host_, button, {}, QPoint(5, 5));
    held_ = {};
    QTest::mouseMove(host_, QPoint(5, 5));
    delete recorder_;
    delete host_;
}

void TestOHUrlLabel::defaults() {
    TOHUrlLabel fresh;
    QCOMPARE(fresh.LinkColor(), kBlue);
    // ALinkColor and HotColor are both red by default. With these values a row could not tell
    // hover from press, which is why init() replaces them.
    QCOMPARE(fresh.ALinkColor(), kRed);
    QCOMPARE(fresh.VLinkColor(), kNavy);
    QCOMPARE(fresh.HotColor(), kRed);
    QCOMPARE(fresh.URL(), QString());
    QCOMPARE(fresh.fontColor(), kBlue);
    // fontColor() and the palette's WindowText must agree. The table reads the colour through the
    // palette, and other tests through fontColor().
    QCOMPARE(fresh.palette().color(QPalette::WindowText), kBlue);
    QVERIFY(fresh.font().underline());
    QVERIFY(!fresh.font().bold());
    QVERIFY(!fresh.font().italic());
    QCOMPARE(fresh.cursor().shape(), Qt::PointingHandCursor);
    // The colours are also reachable by name through Qt's property system. setProperty() returns
    // true only for a declared property that accepts the value, so this fails if HotColor stops
    // being one.
    QCOMPARE(fresh.property("LinkColor").value<QColor>(), kBlue);
    QVERIFY(fresh.setProperty("HotColor", kGreen));
    QCOMPARE(fresh.HotColor(), kGreen);
}

// A point in the label's coordinates: "mid", or "X,Y" where W and H stand for width and height.
QPoint TestOHUrlLabel::point(const QString &where) const {
    if (where == QLatin1String("mid")) return label_->rect().center();
    // Puts the size in place of the letter, then adds the terms split at "+". For the 120 wide
    // label "W+1" becomes "120+1" and gives 121, while "-1" has no "+" and stays -1. There is no
    // subtraction: "W-1" would be read as one bad number and give 0.
    auto coord = [](QString s, int size) {
        s.replace(QLatin1Char('W'), QString::number(size)).replace(QLatin1Char('H'), QString::number(size));
        int sum = 0;
        for (const QString &term : s.split(QLatin1Char('+'))) sum += term.toInt();
        return sum;
    };
    const QStringList xy = where.split(QLatin1Char(','));
    return {coord(xy[0], label_->width()), coord(xy[1], label_->height())};
}

// Steps: enter, leave, press [right], release [POINT], font/link/vlink COLOUR (set in code).
// Qt holds back crossings while a button is held on the label; enter! and leave! deliver one
// anyway, as a desktop that reports them during a drag would.
void TestOHUrlLabel::run(const QStringList &steps) {
    for (const QString &step : steps) {
        const QStringList w = step.split(QLatin1Char(' '));
        const QString &verb = w[0];
        if (verb == QLatin1String("enter")) {
            QTest::mouseMove(label_, point(QStringLiteral("mid")));
        } else if (verb == QLatin1String("enter!")) {
            const QPointF mid = label_->rect().center();
            // The event needs the same point in label, window and global coordinates. The host is
            // the window, so mapping to it gives the window position. Sending it straight to the
            // label skips Qt's own decision about whether a crossing is due.
            QEnterEvent crossing(mid, label_->mapTo(host_, mid), label_->mapToGlobal(mid));
            QCoreApplication::sendEvent(label_, &crossing);
        } else if (verb == QLatin1String("leave!")) {
            QEvent crossing(QEvent::Leave);
            QCoreApplication::sendEvent(label_, &crossing);
        } else if (verb == QLatin1String("leave")) {
            // The move goes to the host, and Qt works out the label's leave event from it. With a
            // button held no leave arrives, which is what the "dragged out" row relies on.
            QTest::mouseMove(host_, QPoint(5, 5));
        } else if (verb == QLatin1String("press")) {
            const Qt::MouseButton button =
                w.value(1) == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton;
            QTest::mousePress(label_, button, {}, point(QStringLiteral("mid")));
            held_ |= button;
        } else if (verb == QLatin1String("release")) {
            const Qt::MouseButton button =
                w.value(1) == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton;
            // The last word is the point unless it is "right". So "release" and "release right"
            // both land in the middle, and "release 5,H" lands at 5,20 with the left button.
            const QString where =
                w.size() > 1 && w.last() != QLatin1String("right") ? w.last() : QStringLiteral("mid");
            QTest::mouseRelease(label_, button, {}, point(where));
            held_ &= ~button;
        } else if (verb == QLatin1String("font")) {
            // As a program would: give the label a new text colour.
            QPalette p = label_->palette();
            // Only the palette changes here, not LinkColor or VLinkColor, so the label has to
            // notice the new colour by itself and decide which of them takes it.
            p.setColor(QPalette::WindowText, QColor(w[1]));
            label_->setPalette(p);
        } else if (verb == QLatin1String("link")) {
            label_->setLinkColor(QColor(w[1]));
        } else if (verb == QLatin1String("vlink")) {
            label_->setVLinkColor(QColor(w[1]));
        } else {
            // QFAIL returns from run() only. The caller carries on with its own checks, but the
            // test is already marked as failed.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

void TestOHUrlLabel::colourAfterEvents_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QColor>("link");
    QTest::addColumn<QColor>("vlink");
    // Counts every URL opened during the whole row, so a row that begins with a full click expects
    // at least 1 even if its later steps open nothing.
    QTest::addColumn<int>("opens");

    const QStringList click{"enter", "press", "release"};
    const QString green = kGreen.name();

    QTest::newRow("at rest shows LinkColor") << QStringList{} << kBlue << kBlue << kNavy << 0;
    QTest::newRow("hover shows HotColor") << QStringList{"enter"} << kHot << kBlue << kNavy << 0;
    QTest::newRow("held button shows ALinkColor")
        << QStringList{"enter", "press"} << kActive << kBlue << kNavy << 0;
    QTest::newRow("any button is held the same")
        << QStringList{"enter", "press right"} << kActive << kBlue << kNavy << 0;
    QTest::newRow("leaving shows LinkColor again")
        << QStringList{"enter", "leave"} << kBlue << kBlue << kNavy << 0;
    // The pointer is still over the label after the release, yet VLinkColor shows rather than
    // HotColor. HotColor returns only after leaving and entering again, as a later row checks.
    QTest::newRow("click shows VLinkColor and opens") << click << kNavy << kBlue << kNavy << 1;
    QTest::newRow("right click opens too")
        << QStringList{"enter", "press right", "release right"} << kNavy << kBlue << kNavy << 1;
    QTest::newRow("after a visit leaving shows VLinkColor")
        << click + QStringList{"leave"} << kNavy << kBlue << kNavy << 1;
    QTest::newRow("after a visit hover still shows HotColor")
        << click + QStringList{"leave", "enter"} << kHot << kBlue << kNavy << 1;
    QTest::newRow("dragged out with the button held stays ALinkColor")
        << QStringList{"enter", "press", "leave"} << kActive << kBlue << kNavy << 0;
    QTest::newRow("crossing back in with the button held shows ALinkColor")
        << QStringList{"enter", "press", "leave!", "enter!"} << kActive << kBlue << kNavy << 0;
    QTest::newRow("crossing out with the button held shows LinkColor")
        << QStringList{"enter", "press", "leave!"} << kBlue << kBlue << kNavy << 0;
    QTest::newRow("drag out and release opens nothing")
        << QStringList{"enter", "press", "release -1,5", "leave"} << kBlue << kBlue << kNavy << 0;
    // The first click accounts for the single opening. The second release lands at 5,21, one past
    // the bottom limit, and adds none.
    QTest::newRow("drag out after a visit shows VLinkColor")
        << click + QStringList{"leave", "enter", "press", "release 5,H+1", "leave"} << kNavy << kBlue << kNavy
        << 1;
    // W is 120, one more than the last pixel column, 119. The label counts a position equal to its
    // width or height as inside, so 120 opens and 121 does not.
    QTest::newRow("release on the right edge is inside")
        << QStringList{"enter", "press", "release W,5"} << kNavy << kBlue << kNavy << 1;
    QTest::newRow("release on the bottom edge is inside")
        << QStringList{"enter", "press", "release 5,H"} << kNavy << kBlue << kNavy << 1;
    QTest::newRow("release past the right edge is outside")
        << QStringList{"enter", "press", "release W+1,5"} << kBlue << kBlue << kNavy << 0;
    QTest::newRow("release above the top is outside")
        << QStringList{"enter", "press", "release 5,-1"} << kBlue << kBlue << kNavy << 0;
    QTest::newRow("release without a press opens nothing")
        << QStringList{"enter", "release"} << kHot << kBlue << kNavy << 0;
    // A colour given through the palette goes to the property for the current state: LinkColor
    // before a visit, VLinkColor after one. While the pointer is over the label neither takes it,
    // and leaving brings the old colour back.
    QTest::newRow("colour set in code away becomes LinkColor")
        << QStringList{"font " + green} << kGreen << kGreen << kNavy << 0;
    QTest::newRow("colour set in code away after a visit becomes VLinkColor")
        << click + QStringList{"leave", "font " + green} << kGreen << kBlue << kGreen << 1;
    QTest::newRow("colour set in code under the pointer is not kept")
        << QStringList{"enter", "font " + green, "leave"} << kBlue << kBlue << kNavy << 0;
    QTest::newRow("LinkColor set unvisited shows at once")
        << QStringList{"link " + green} << kGreen << kGreen << kNavy << 0;
    QTest::newRow("LinkColor set after a visit is only stored")
        << click + QStringList{"leave", "link " + green} << kNavy << kGreen << kNavy << 1;
    QTest::newRow("VLinkColor set after a visit shows at once")
        << click + QStringList{"leave", "vlink " + green} << kGreen << kBlue << kGreen << 1;
    QTest::newRow("VLinkColor set unvisited is only stored")
        << QStringList{"vlink " + green} << kBlue << kBlue << kGreen << 0;
    QTest::newRow("LinkColor set under the pointer is kept for later")
        << QStringList{"enter", "link " + green} << kHot << kGreen << kNavy << 0;
    QTest::newRow("LinkColor set under the pointer shows on leaving")
        << QStringList{"enter", "link " + green, "leave"} << kGreen << kGreen << kNavy << 0;
    // The colour is stored during the press without ending it, so the release still counts as a
    // click and the new colour shows as visited.
    QTest::newRow("VLinkColor set while held is kept for after the click")
        << QStringList{"enter", "press", "vlink " + green, "release", "leave"} << kGreen << kBlue << kGreen
        << 1;
}

void TestOHUrlLabel::colourAfterEvents() {
    QFETCH(QStringList, steps);
    QFETCH(QColor, shown);
    QFETCH(QColor, link);
    QFETCH(QColor, vlink);
    QFETCH(int, opens);

    run(steps);
    QCOMPARE(label_->palette().color(QPalette::WindowText), shown);
    QCOMPARE(label_->LinkColor(), link);
    QCOMPARE(label_->VLinkColor(), vlink);
    QCOMPARE(recorder_->opened.size(), opens);
    // The hover and press colours are never overwritten by the font-changed rule.
    QCOMPARE(label_->HotColor(), kHot);
    QCOMPARE(label_->ALinkColor(), kActive);
}

void TestOHUrlLabel::clickOpensUrlOnce() {
    label_->setURL(QStringLiteral("quorveltest:someone@example.com?subject=Quorvel Question/Comment"));
    QTest::mouseClick(label_, Qt::LeftButton, {}, label_->rect().center());
    QCOMPARE(recorder_->opened.size(), 1);
    // toString() gives a readable form of the URL, with the space as a space, so this checks that
    // the space, the slash and the query all come through whole.
    QCOMPARE(recorder_->opened.first().toString(),
             QStringLiteral("quorveltest:someone@example.com?subject=Quorvel Question/Comment"));
}

void TestOHUrlLabel::clickOpensCaptionWithoutUrl() {
    label_->setURL(QString());
    QTest::mouseClick(label_, Qt::LeftButton, {}, label_->rect().center());
    QCOMPARE(recorder_->opened.size(), 1);
    QCOMPARE(recorder_->opened.first(), QUrl(QStringLiteral("quorveltest:caption")));
}

void TestOHUrlLabel::visitedLastsForTheLabelsLife() {
    run({"enter", "press", "release", "leave"});
    // Repeated hovering must not wear the visited state off: each round has to come back to navy,
    // not blue.
    for (int i = 0; i < 3; ++i) {
        run({"enter", "leave"});
        QCOMPARE(label_->fontColor(), kNavy);
    }
    run({"enter", "press", "release", "leave"});
    // One opening for each of the two clicks. The hovers between them add nothing, and a visited
    // label still opens.
    QCOMPARE(recorder_->opened.size(), 2);
    QVERIFY(label_->visited());

    // A new label starts unvisited.
    TOHUrlLabel other(host_);
    // This label shares the host with the visited one, so the check also shows that the visited
    // state belongs to each label and not to the class or the parent.
    QVERIFY(!other.visited());
    QCOMPARE(other.fontColor(), kBlue);
}

// Supplies main() with a QApplication, which widgets need. The moc file has to be included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOHUrlLabel)
#include "tst_ohurllabel.moc"
