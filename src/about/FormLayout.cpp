/*
 * Supplies fonts as ordered face lists with pixel heights, and enlarges labels placed at fixed
 * sizes so their text still fits when a fallback face runs wider.
 */
#include "about/FormLayout.h"

namespace quorvel {

QStringList SansSerifFaces() {
    return {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
            QStringLiteral("DejaVu Sans")};
}

QStringList TahomaFaces() {
    return {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Liberation Sans")};
}

QFont FormFont(const QStringList &faces, int pixelHeight, bool bold, bool underline) {
    QFont font;
    font.setFamilies(faces);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Never shrinks a label. A wrapped one keeps its width: 185 x 26 needing height 39 becomes 185 x
// 39.
void FitToText(QLabel *label) {
    if (label->wordWrap())
        label->resize(label->width(), qMax(label->height(), label->heightForWidth(label->width())));
    else
        label->resize(label->sizeHint().expandedTo(label->size()));
}

}  // namespace quorvel
