// TOHUrlLabel: link colours on hover, press and visit; a click opens the target.
#include "about/CLabels.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>
#include <cmath>

namespace quorvel {

TOHUrlLabel::TOHUrlLabel(QWidget *parent) : QLabel(parent) {
    // A caption is shown as written, never as markup.
    setTextFormat(Qt::PlainText);
    // Colour first: the font change below stores the text colour as LinkColor.
    setFontColor(linkColor_);
    QFont f = font();
    f.setBold(false);
    f.setItalic(false);
    f.setStrikeOut(false);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
}

QColor TOHUrlLabel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TOHUrlLabel::setFontColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);  // sends PaletteChange, which repaints the label
}

// The stored colour always takes the new value; the text shows it at once only while it is the
// colour at rest, so hover and press colours are not overwritten.
void TOHUrlLabel::setLinkColor(const QColor &color) {
    if (color == linkColor_) return;
    linkColor_ = color;
    if (!visited_ && !pressed_ && !hovering_) setFontColor(color);
}

void TOHUrlLabel::setVLinkColor(const QColor &color) {
    if (color == vLinkColor_) return;
    vLinkColor_ = color;
    if (visited_ && !pressed_ && !hovering_) setFontColor(color);
}

void TOHUrlLabel::enterEvent(QEnterEvent *event) {
    QLabel::enterEvent(event);
    hovering_ = true;
    setFontColor(pressed_ ? aLinkColor_ : hotColor_);
}

void TOHUrlLabel::leaveEvent(QEvent *event) {
    QLabel::leaveEvent(event);
    setFontColor(restingColor());
    hovering_ = false;
}

void TOHUrlLabel::mousePressEvent(QMouseEvent *event) {
    QLabel::mousePressEvent(event);
    event->accept();  // the press is the link's alone; the window under it does not see it
    pressed_ = true;
    setFontColor(aLinkColor_);
}

void TOHUrlLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    event->accept();
    const QPointF pos = event->position();
    const int x = static_cast<int>(std::floor(pos.x()));
    const int y = static_cast<int>(std::floor(pos.y()));
    // The right and bottom edges themselves count as inside.
    if (x < 0 || y < 0 || y > height() || x > width()) {
        setFontColor(restingColor());
    } else if (pressed_) {
        visited_ = true;
        setFontColor(vLinkColor_);
        open();
    }
    pressed_ = false;
}

void TOHUrlLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::FontChange) return;
    // A colour given while the pointer is away becomes the colour at rest; the hover and press
    // colours are set while one of the flags is up, so they are never stored.
    if (pressed_ || hovering_) return;
    (visited_ ? vLinkColor_ : linkColor_) = fontColor();
}

void TOHUrlLabel::open() {
    const QString target = url_.isEmpty() ? text() : url_;
    // Whether a program took the target is not our concern: nothing is reported either way.
    QDesktopServices::openUrl(QUrl(target));
}

}  // namespace quorvel
