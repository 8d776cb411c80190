// Quorvel's main window: the index file, title and output path boxes, the page viewer, and the
// commands that extract the page and save it.
#pragma once

#include <QWidget>
#include <optional>
#include <string_view>

#include "app/PageExtract.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class BrowseDialog;
class TsuiSkinEngine;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TForm1)

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Writes the page file for Save. Virtual so a test can look at the window while it happens.
    virtual void writePage(const QString &path, std::string_view bytes);

private:
    void btnExtractClick();
    void btnSaveClick();
    void btnExitClick();
    void btnAboutClick();
    void btnHHKBrowseClick();
    void btnHTMLBrowseClick();

    void extract();
    void showPage(ExtractedPage page);
    void save();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edTitle = nullptr;
    QLineEdit *edHHKFile = nullptr;
    QLineEdit *edOutput = nullptr;
    QPlainTextEdit *HTMLMemo = nullptr;
    QPushButton *btnExtract = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnAbout = nullptr;
    QPushButton *btnHHKBrowse = nullptr;
    QPushButton *btnHTMLBrowse = nullptr;
    BrowseDialog *OpenDialog1 = nullptr;
    BrowseDialog *SaveDialog1 = nullptr;
    TsuiSkinEngine *suiSkinEngine1 = nullptr;

    // The exact bytes of the last Extract, which Save writes while the viewer is unedited.
    std::optional<ExtractedPage> page_;
};

}  // namespace quorvel
