#include "BrowseDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSplitter>

BrowseDialog::BrowseDialog(QWidget *owner, QFileDialog::AcceptMode mode) : QFileDialog(owner) {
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

std::optional<QString> BrowseDialog::Run() {
    if (m_lastChosen.isEmpty()) {
        setDirectory(QDir::current());
        selectFile(QString());
    } else {
        selectFile(m_lastChosen);
    }
    placeOnScreen();
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return std::nullopt;

    m_lastChosen = selectedFiles().constFirst();
    // A relative path typed in the window later is then taken from the chosen file's folder.
    QDir::setCurrent(QFileInfo(m_lastChosen).absolutePath());
    return m_lastChosen;
}

void BrowseDialog::placeOnScreen() {
    // Centred across the screen, a third of the way down.
    const QRect screen = (parentWidget() ? parentWidget()->screen() : this->screen())->availableGeometry();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 3);
}
