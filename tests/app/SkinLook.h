// What the skin engine did to a window: which controls wear its style sheet, and the About window's
// one exception, its link.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include "about/CLabels.h"
#include "app/SkinEngine.h"

inline bool WearsSkin(const quorvel::TsuiSkinEngine &engine, const QWidget *control) {
    return control->styleSheet() == engine.styleSheet();
}

// What keeps the About window from looking as it should under the skin: the window and its controls
// skinned, and the link, tagged to keep its own look, untouched and blue. Empty when all is well.
inline QStringList AboutLookFaults(const quorvel::TsuiSkinEngine &engine, const QWidget *about) {
    QStringList faults;
    if (!engine.isSkinned(about)) faults << QStringLiteral("window not skinned");
    for (const char *name : {"Label1", "Label3", "btnClose"}) {
        const auto *control = about->findChild<QWidget *>(QLatin1String(name));
        if (!control || !WearsSkin(engine, control))
            faults << QLatin1String(name) + QStringLiteral(" not skinned");
    }
    const auto *link = about->findChild<quorvel::TOHUrlLabel *>(QStringLiteral("OHUrlLabel1"));
    if (!link) return faults << QStringLiteral("no link");
    if (!link->styleSheet().isEmpty() || link->testAttribute(Qt::WA_StyleSheet))
        faults << QStringLiteral("link styled");
    if (link->fontColor() != QColor(0, 0, 255)) faults << QStringLiteral("link not blue");
    return faults;
}
