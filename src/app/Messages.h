// The program's message boxes: warning, confirmation and information boxes, and the standard error
// report that every command runs under.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quorvel {

void ShowWarning(QWidget *parent, const QString &text);

// Yes is the default. No, Esc and the close box all answer no.
bool AskConfirmation(QWidget *parent, const QString &text);

void ShowInformation(QWidget *parent, const QString &text);

// A failure's message as the error report shows it: a full stop is added after any character that
// sorts after "." (letters, digits, "\" and ":").
QString ErrorReportText(const QString &message);

// The stop box captioned with the application's name.
void ShowErrorReport(QWidget *parent, const QString &message);

// Runs a command; a failure it does not catch itself is reported in one error box, and the window
// stays usable.
void RunCommand(QWidget *parent, const std::function<void()> &command);

// Shows the wait cursor for as long as it lives. A command holds one only around its work, so the
// cursor is back before any box opens, also when a failure leaves the work early.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

}  // namespace quorvel
