// The About window: the program's name, version, purpose and a contact link.
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace quorvel {

class TOHUrlLabel;

class TForm2 : public QDialog {
    Q_OBJECT

public:
    // Owned by the main window; the caller shows it modally.
    explicit TForm2(QWidget *owner);
    Q_DISABLE_COPY_MOVE(TForm2)

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btnCloseClick();

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label6 = nullptr;
    TOHUrlLabel *OHUrlLabel1 = nullptr;
    QPushButton *btnClose = nullptr;
};

}  // namespace quorvel
