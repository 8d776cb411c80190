#include "app/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <exception>

namespace quorvel {

namespace {

// A message box placed in the middle of the screen rather than over its parent, with its text wrapped
// at half the screen's width.
class ScreenMessageBox final : public QMessageBox {
public:
    ScreenMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
        : QMessageBox(icon, caption, text, QMessageBox::NoButton, parent) {
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent *event) override {
        QMessageBox::showEvent(event);  // sizes the box with Qt's own width limit
        const QRect screen =
            (parentWidget() ? parentWidget()->screen() : this->screen())->availableGeometry();
        fitTextWidth(screen.width() / 2);
        move(screen.center() - rect().center());
    }

private:
    // Qt wraps at a narrower width of its own; the text here takes one line up to the limit and
    // wraps at exactly the limit beyond it, and the box takes the text's size.
    void fitTextWidth(int limit) {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!label || !layout()) return;
        label->setWordWrap(false);
        const int natural = label->sizeHint().width();
        const bool wraps = natural > limit;
        label->setWordWrap(wraps);
        label->setFixedWidth(wraps ? limit : natural);
        label->setFixedHeight(wraps ? label->heightForWidth(limit) : label->sizeHint().height());
        layout()->activate();
        setFixedSize(layout()->totalSizeHint());
    }
};

// A box with a single OK button that Enter and Esc both press.
void ShowOkBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text) {
    ScreenMessageBox box(parent, icon, caption, text);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace

void ShowWarning(QWidget *parent, const QString &text) {
    ShowOkBox(parent, QMessageBox::Warning, QStringLiteral("Warning"), text);
}

bool AskConfirmation(QWidget *parent, const QString &text) {
    ScreenMessageBox box(parent, QMessageBox::Question, QStringLiteral("Confirm"), text);
    QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // The close box counts as Esc, which is no.
    return box.clickedButton() == yes;
}

void ShowInformation(QWidget *parent, const QString &text) {
    ShowOkBox(parent, QMessageBox::Information, QStringLiteral("Information"), text);
}

QString ErrorReportText(const QString &message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ShowErrorReport(QWidget *parent, const QString &message) {
    ShowOkBox(parent, QMessageBox::Critical, QCoreApplication::applicationName(), ErrorReportText(message));
}

void RunCommand(QWidget *parent, const std::function<void()> &command) {
    try {
        command();
    } catch (const std::exception &failure) {
        ShowErrorReport(parent, QString::fromUtf8(failure.what()));
    }
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

}  // namespace quorvel
