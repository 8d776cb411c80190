// The About window.  Layout, fonts and texts sit together in the constructor.
#include "about/About.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "about/Artwork.h"
#include "about/CLabels.h"
#include "about/FormLayout.h"
#include "about/SkinTag.h"

namespace quorvel {

namespace {

const QString kContact = QStringLiteral(QUORVEL_CONTACT_EMAIL);

}  // namespace

// Gives every child fixed coordinates instead of using a Qt layout. The order matters: fonts and
// word wrap are set before the labels are fitted, because the fitting measures with them, and the
// window has its final size before it is centred.
TForm2::TForm2(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About Quorvel"));
    // Children without a font of their own inherit this one, so it is set on the dialog itself.
    setFont(FormFont(SansSerifFaces(), 11, true));
    setFixedSize(337, 195);

    // clang-format off
    //                                         name           left top  width height caption
    Image1      = PlaceLabel(this,              "Image1",      8,   8,   129,  129, QString());
    Label1      = PlaceLabel(this,              "Label1",      144, 8,   138,  29,  QStringLiteral("Quorvel"));
    Label2      = PlaceLabel(this,              "Label2",      144, 40,  73,   13,  QStringLiteral("Version : 1.0"));
    Label5      = PlaceLabel(this,              "Label5",      146, 64,  99,   13,
                             QStringLiteral("by the Quorvel team"));
    Label4      = PlaceLabel(this,              "Label4",      144, 80,  148,  13,
                             QStringLiteral("Built with Qt 6 and C++20"));
    Label3      = PlaceLabel(this,              "Label3",      144, 104, 185,  26,
                             QStringLiteral("HTML file generator to convert structured .hhk files to .htm"));
    Label6      = PlaceLabel(this,              "Label6",      8,   152, 175,  13,
                             QStringLiteral("Questions / Problems?  Email :"));
    OHUrlLabel1 = PlaceLabel<TOHUrlLabel>(this, "OHUrlLabel1", 40,  172, 103,  13,  kContact);
    btnClose    = PlaceButton(this,             "btnClose",    224, 160, 107,  25,  QStringLiteral("&Close"));
    // clang-format on

    Image1->setPixmap(AboutPicture());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(FormFont(SansSerifFaces(), 24, true));
    Label5->setFont(FormFont(TahomaFaces(), 11, true));
    Label3->setWordWrap(true);
    OHUrlLabel1->setFont(FormFont(SansSerifFaces(), 11, false, true));
    // The caption is the bare address, and the label opens its caption when no URL is set, so the
    // mailto form has to be given here.
    OHUrlLabel1->setURL(QStringLiteral("mailto:") + kContact +
                        QStringLiteral("?subject=Quorvel Question/Comment"));
    // The skin engine leaves the link alone, so it keeps its own colours.
    OHUrlLabel1->setProperty(kTagProperty, kUnskinnedTag);
    // The cast gives the braced list a single element type, without which the loop would not
    // compile. Image1 is left out, as it shows a picture and keeps its box.
    for (QLabel *label : {Label1, Label2, Label5, Label4, Label3, Label6, static_cast<QLabel *>(OHUrlLabel1)})
        FitToText(label);

    btnClose->setFocus();
    connect(btnClose, &QPushButton::clicked, this, &TForm2::btnCloseClick);

    // Centred on the screen, not on the owner; an explicit geometry keeps QDialog from moving it.
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // With an available area of 1920 x 1080 at the origin, the centre is (959, 539) and the 337 x
    // 195 client area lands at (791, 442). The title bar is not counted, so it sits above that.
    QRect client(QPoint(), size());
    client.moveCenter(screen->availableGeometry().center());
    setGeometry(client);
}

// Ends the dialog with the Accepted result, whereas the title bar's close button goes through
// QDialog's reject.
void TForm2::btnCloseClick() {
    accept();
}

// Accepting the event without calling the base class is what stops Esc, since QDialog would reject
// the dialog on it. The separate key test also catches Esc held with a modifier, which matches()
// does not. Other keys keep QDialog's handling.
void TForm2::keyPressEvent(QKeyEvent *event) {
    // No button cancels this window, so Esc does nothing.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quorvel
