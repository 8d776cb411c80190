// A file dialog for the browse buttons: Qt's own dialog (so the skin reaches it), opened with the name
// last chosen in it, and making the chosen file's folder the current folder.
#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>

class QHideEvent;
class QLineEdit;

namespace quorvel {

class BrowseDialog : public QFileDialog {
    Q_OBJECT

public:
    BrowseDialog(QWidget *owner, QFileDialog::AcceptMode mode);
    Q_DISABLE_COPY_MOVE(BrowseDialog)

    // The chosen file's full path, or nothing when the user cancels.
    std::optional<QString> run();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void placeOnScreen();
    QLineEdit *nameBox() const;

    QString lastChosen_;
};

}  // namespace quorvel
