#include "app/BrowseDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

namespace quorvel {

namespace {

// Qt's file dialog reads its history, places, folder and column widths from the user's "QtProject"
// settings as it is built, and writes them back as it is destroyed, even if it never opened. The
// program keeps nothing between runs, so those settings are sent to a folder that can hold no file:
// nothing is read from the user's configuration and nothing is written to it. Done before the
// first dialog is built, as the argument to its base.
QWidget *WithoutSavedState(QWidget *owner) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    return owner;
}

}  // namespace

BrowseDialog::BrowseDialog(QWidget *owner, QFileDialog::AcceptMode mode)
    : QFileDialog(WithoutSavedState(owner)) {
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setAcceptMode(mode);
    // A typed name need not exist, in either dialog.
    setFileMode(QFileDialog::AnyFile);
    // Names only, as an Explorer-style dialog opens: no columns to cut short.
    setViewMode(QFileDialog::List);
    resize(sizeHint());
    // Room for the places list's names.
    if (auto *split = findChild<QSplitter *>(QStringLiteral("splitter")))
        split->setSizes({130, qMax(width() - 130, 200)});
}

std::optional<QString> BrowseDialog::run() {
    // The dialog opens as it was after the last choice, whatever was typed in it and then cancelled.
    QLineEdit *name = nameBox();
    if (lastChosen_.isEmpty()) {
        setDirectory(QDir::current());
        selectFile(QString());
        if (name) name->clear();
    } else {
        selectFile(lastChosen_);
    }
    // The name offered again is selected, so typing replaces it.
    if (name) name->selectAll();
    placeOnScreen();
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return std::nullopt;

    lastChosen_ = selectedFiles().constFirst();
    // A relative path typed in the window later is then taken from the chosen file's folder.
    QDir::setCurrent(QFileInfo(lastChosen_).absolutePath());
    return lastChosen_;
}

void BrowseDialog::hideEvent(QHideEvent *event) {
    // The name box's completion list is a window of its own that closing the dialog does not close.
    // Left behind, it floats over the main window and takes the next click there.
    if (QLineEdit *name = nameBox(); name && name->completer()) name->completer()->popup()->hide();
    QFileDialog::hideEvent(event);
}

void BrowseDialog::placeOnScreen() {
    // Centred across the screen, a third of the way down.
    const QRect screen = (parentWidget() ? parentWidget()->screen() : this->screen())->availableGeometry();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 3);
}

QLineEdit *BrowseDialog::nameBox() const {
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

}  // namespace quorvel
