// Building a window from its description: each control at a fixed position under its name, in the
// program's faces. Shared by the main window and the About window.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>

namespace quorvel {

// The windows' faces are not on Linux desktops: each list ends in faces with similar metrics that
// are, so the texts keep roughly their intended widths.
QStringList SansSerifFaces();  // "MS Sans Serif"
QStringList TahomaFaces();     // "Tahoma"

QFont FormFont(const QStringList &faces, int pixelHeight, bool bold, bool underline = false);

template <typename Control>
Control *Place(Control *control, const char *name, int left, int top, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// A label is placed at least width by height; FitToText grows it once its font is settled.
template <typename Label = QLabel>
Label *PlaceLabel(QWidget *form, const char *name, int left, int top, int width, int height,
                  const QString &text) {
    auto *label = Place(new Label(form), name, left, top, width, height);
    label->setText(text);
    return label;
}

inline QPushButton *PlaceButton(QWidget *form, const char *name, int left, int top, int width, int height,
                                const QString &text) {
    return Place(new QPushButton(text, form), name, left, top, width, height);
}

// Labels grow to their text, so a wider stand-in face never clips a caption.
void FitToText(QLabel *label);

}  // namespace quorvel
