#include "SkinEngine.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPalette>
#include <algorithm>

namespace {

// Marks a control whose style sheet the skin set, and keeps a skinned form's palette from before.
constexpr char kSkinnedProperty[] = "quorvelSkinned";
constexpr char kOriginalPaletteProperty[] = "quorvelUnskinnedPalette";

QByteArray ReadResource(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsDialogBox(const QWidget *widget) {
    return qobject_cast<const QMessageBox *>(widget) || qobject_cast<const QFileDialog *>(widget);
}

bool IsForm(const QWidget *widget) {
    return widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog;
}

}  // namespace

TsuiSkinEngine::TsuiSkinEngine(QWidget *owner) : QObject(owner), m_owner(owner) {
    loadSkin();
    // Seeing every Show lets the engine skin its owner on first show and each dialog as it opens.
    qApp->installEventFilter(this);
}

void TsuiSkinEngine::loadSkin() {
    const QJsonObject colors =
        QJsonDocument::fromJson(ReadResource(m_skinData + QStringLiteral("/skin.json")))
            .object()[u"colors"]
            .toObject();
    QString sheet = QString::fromUtf8(ReadResource(m_skinData + QStringLiteral("/skin.qss")));
    if (m_drawScrollBar)
        sheet += QString::fromUtf8(ReadResource(m_skinData + QStringLiteral("/scrollbar.qss")));

    // The sheet names colours as @name and pictures as @skin/file. Longest names go first so that
    // @textDisabled is not read as @text followed by "Disabled".
    QStringList names = colors.keys();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : names) sheet.replace(QLatin1Char('@') + name, colors[name].toString());
    sheet.replace(QStringLiteral("@skin"), m_skinData);

    m_styleSheet = sheet;
    m_windowColor = QColor(colors[u"window"].toString());
}

bool TsuiSkinEngine::keepsOwnLook(const QWidget *widget) const {
    bool isNumber = false;
    const int tag = widget->property(TagProperty).toInt(&isNumber);
    return isNumber && tag == m_disabledTag;
}

bool TsuiSkinEngine::holdsOwnLook(const QWidget *widget) const {
    const QList<QWidget *> inside = widget->findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(), [this](const QWidget *w) { return keepsOwnLook(w); });
}

void TsuiSkinEngine::RegisterForm(QWidget *form) {
    if (!form) return;
    if (!m_forms.contains(form)) m_forms.append(form);
    if (!m_active || m_styleSheet.isEmpty() || keepsOwnLook(form) || IsSkinned(form)) return;

    // The form's own background comes from its palette, not from a style sheet: a sheet set on the
    // form would reach every control in it, the ones tagged to keep their own look included.
    form->setProperty(kOriginalPaletteProperty, form->palette());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, m_windowColor);
    form->setPalette(palette);
    skinControls(form);
}

void TsuiSkinEngine::skinControls(QWidget *parent) {
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Windows it owns are skinned on their own, when they open or are registered.
        if (child->isWindow() || keepsOwnLook(child)) continue;
        if (holdsOwnLook(child)) {
            skinControls(child);
            continue;
        }
        child->setStyleSheet(m_styleSheet);
        child->setProperty(kSkinnedProperty, true);
    }
}

bool TsuiSkinEngine::IsSkinned(const QWidget *form) const {
    return form && form->property(kOriginalPaletteProperty).isValid();
}

void TsuiSkinEngine::unskinForm(QWidget *form) {
    if (!IsSkinned(form)) return;
    for (QWidget *control : form->findChildren<QWidget *>()) {
        if (control->isWindow() || !control->property(kSkinnedProperty).toBool()) continue;
        control->setStyleSheet(QString());
        control->setProperty(kSkinnedProperty, QVariant());
    }
    form->setPalette(form->property(kOriginalPaletteProperty).value<QPalette>());
    form->setProperty(kOriginalPaletteProperty, QVariant());
}

void TsuiSkinEngine::reskinAll() {
    m_forms.removeAll(nullptr);
    for (const QPointer<QWidget> &form : m_forms) {
        unskinForm(form);
        RegisterForm(form);
    }
}

void TsuiSkinEngine::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    reskinAll();
}

void TsuiSkinEngine::setSkinData(const QString &resourceFolder) {
    if (m_skinData == resourceFolder) return;
    m_skinData = resourceFolder;
    loadSkin();
    reskinAll();
}

void TsuiSkinEngine::setDrawScrollBar(bool on) {
    if (m_drawScrollBar == on) return;
    m_drawScrollBar = on;
    loadSkin();
    reskinAll();
}

bool TsuiSkinEngine::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType() || !m_active)
        return QObject::eventFilter(watched, event);

    auto *widget = static_cast<QWidget *>(watched);
    if (widget == m_owner && !m_ownerShown) {
        m_ownerShown = true;
        if (m_skinAllForms) {
            for (QWidget *form : QApplication::topLevelWidgets())
                if (IsForm(form) && !IsDialogBox(form)) RegisterForm(form);
        }
    } else if (m_skinDialogs && widget->isWindow() && IsDialogBox(widget)) {
        RegisterForm(widget);
    }
    return QObject::eventFilter(watched, event);
}
