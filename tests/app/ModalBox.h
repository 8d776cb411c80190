// Answering the real modal boxes and dialogs a command opens, from a timer, the way a user would.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// What a message box showed when it opened.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // left to right
    QString defaultButton;
    QString focusedButton;
};

// Calls handle with each modal window that opens while this lives, until handle returns false.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<bool(QWidget *)> handle) : handle_(std::move(handle)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

private:
    void Poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == last_) return;
        last_ = modal;
        if (!handle_(modal)) timer_.stop();
    }

    std::function<bool(QWidget *)> handle_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

// Answers each message box in turn: a button caption presses that button; "Enter", "Esc" and
// "close box" do what they say. Boxes beyond the answers given are closed and still recorded.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QStringList answers)
        : answers_(std::move(answers)), watcher_([this](QWidget *modal) { return Answer(modal); }) {}

    QList<SeenBox> seen;

    // Box texts, for comparing a whole run at once.
    QStringList Texts() const {
        QStringList all;
        for (const SeenBox &box : seen) all << box.text;
        return all;
    }

private:
    bool Answer(QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) return true;
        SeenBox info{box->windowTitle(), box->text(), box->icon(), {}, {}, {}};
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : buttons) info.buttons << button->text();
        if (box->defaultButton()) info.defaultButton = box->defaultButton()->text();
        if (auto *focused = qobject_cast<QAbstractButton *>(box->focusWidget()))
            info.focusedButton = focused->text();
        seen << info;

        const QString next = answers_.isEmpty() ? QStringLiteral("close box") : answers_.takeFirst();
        if (next == QLatin1String("Enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (next == QLatin1String("Esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (next == QLatin1String("close box")) {
            box->close();
        } else {
            const auto match = std::find_if(buttons.begin(), buttons.end(),
                                            [&](QAbstractButton *button) { return button->text() == next; });
            // An answer the box does not offer closes it, so a wrong guess fails the test, not hangs it.
            if (match != buttons.end())
                (*match)->click();
            else
                box->close();
        }
        return true;
    }

    QStringList answers_;
    ModalWatcher watcher_;
};
