// The About window.  Layout, fonts and texts sit together in the constructor.
#include "about/About.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include "about/Artwork.h"
#include "about/CLabels.h"

namespace {

// The window's faces are not on Linux desktops: each family list ends in a face with
// similar metrics that is, so the texts keep roughly their intended widths.
const QStringList kSansSerif{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                             QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
const QStringList kTahoma{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                          QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};

QFont uiFont(const QStringList &families, int pixelHeight, bool bold, bool underline = false) {
    QFont f;
    f.setFamilies(families);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

template <typename Label>
Label *label(QWidget *form, const char *name, int left, int top, int width, int height, const QString &text) {
    auto *l = new Label(form);
    l->setObjectName(QLatin1String(name));
    l->setText(text);
    l->setGeometry(left, top, width, height);
    return l;
}

// Labels grow to their text so a wider stand-in face never clips it.
void fitToText(QLabel *l) {
    if (l->wordWrap())
        l->resize(l->width(), qMax(l->height(), l->heightForWidth(l->width())));
    else
        l->resize(l->sizeHint().expandedTo(l->size()));
}

const QString kContact = QStringLiteral(QUORVEL_CONTACT_EMAIL);

}  // namespace

TForm2::TForm2(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About Quorvel"));
    setFont(uiFont(kSansSerif, 11, true));
    setFixedSize(337, 195);

    // Each control: name, left, top, width, height, caption.
    Image1 = label<QLabel>(this, "Image1", 8, 8, 129, 129, QString());
    Label1 = label<QLabel>(this, "Label1", 144, 8, 138, 29, QStringLiteral("Quorvel"));
    Label2 = label<QLabel>(this, "Label2", 144, 40, 73, 13, QStringLiteral("Version : 1.0"));
    Label5 = label<QLabel>(this, "Label5", 146, 64, 99, 13, QStringLiteral("by the Quorvel team"));
    Label4 = label<QLabel>(this, "Label4", 144, 80, 148, 13, QStringLiteral("Built with Qt 6 and C++20"));
    Label3 = label<QLabel>(this, "Label3", 144, 104, 185, 26,
                           QStringLiteral("HTML file generator to convert structured .hhk files to .htm"));
    Label6 = label<QLabel>(this, "Label6", 8, 152, 175, 13, QStringLiteral("Questions / Problems?  Email :"));
    OHUrlLabel1 = label<TOHUrlLabel>(this, "OHUrlLabel1", 40, 172, 103, 13, kContact);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(224, 160, 107, 25);

    Image1->setPixmap(AboutPicture());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(uiFont(kSansSerif, 24, true));
    Label5->setFont(uiFont(kTahoma, 11, true));
    Label3->setWordWrap(true);
    OHUrlLabel1->setFont(uiFont(kSansSerif, 11, false, true));
    OHUrlLabel1->setURL(QStringLiteral("mailto:") + kContact +
                        QStringLiteral("?subject=Quorvel Question/Comment"));
    // The skin engine leaves tag 9999 alone, so the link keeps its own colours.
    OHUrlLabel1->setProperty("tag", 9999);
    for (QLabel *l : {Label1, Label2, Label5, Label4, Label3, Label6, static_cast<QLabel *>(OHUrlLabel1)})
        fitToText(l);

    btnClose->setFocus();
    connect(btnClose, &QPushButton::clicked, this, &TForm2::btnCloseClick);

    // Centred on the screen, not on the owner; an explicit geometry keeps QDialog from moving it.
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    QRect client(QPoint(), size());
    client.moveCenter(screen->availableGeometry().center());
    setGeometry(client);
}

void TForm2::btnCloseClick() {
    accept();
}

void TForm2::keyPressEvent(QKeyEvent *event) {
    // No button cancels this window, so Esc does nothing.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
