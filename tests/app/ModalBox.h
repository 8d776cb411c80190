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
    explicit ModalWatcher(std::function<bool(QWidget *)> handle) : m_handle(std::move(handle)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last) return;
        m_last = modal;
        if (!m_handle(modal)) m_timer.stop();
    }

    std::function<bool(QWidget *)> m_handle;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// Answers each message box in turn: a button caption presses that button; "Enter", "Esc" and
// "close box" do what they say. Boxes beyond the answers given are closed and still recorded.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QStringList answers)
        : m_answers(std::move(answers)), m_watcher([this](QWidget *modal) { return answer(modal); }) {}

    QList<SeenBox> seen;

    // Box texts, for comparing a whole run at once.
    QStringList texts() const {
        QStringList all;
        for (const SeenBox &box : seen) all << box.text;
        return all;
    }

private:
    bool answer(QWidget *modal) {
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

        const QString next = m_answers.isEmpty() ? QStringLiteral("close box") : m_answers.takeFirst();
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

    QStringList m_answers;
    ModalWatcher m_watcher;
};
