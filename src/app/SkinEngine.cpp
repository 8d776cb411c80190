#include "app/SkinEngine.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPalette>
#include <algorithm>

namespace quorvel {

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

TsuiSkinEngine::TsuiSkinEngine(QWidget *owner) : QObject(owner), owner_(owner) {
    loadSkin();
    // Seeing every Show lets the engine skin its owner on first show and each dialog as it opens.
    qApp->installEventFilter(this);
}

void TsuiSkinEngine::loadSkin() {
    const QJsonObject colors = QJsonDocument::fromJson(ReadResource(skinData_ + QStringLiteral("/skin.json")))
                                   .object()[u"colors"]
                                   .toObject();
    QString sheet = QString::fromUtf8(ReadResource(skinData_ + QStringLiteral("/skin.qss")));
    if (drawScrollBar_)
        sheet += QString::fromUtf8(ReadResource(skinData_ + QStringLiteral("/scrollbar.qss")));

    // The sheet names colours as @name and pictures as @skin/file. Longest names go first so that
    // @textDisabled is not read as @text followed by "Disabled".
    QStringList names = colors.keys();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : names) sheet.replace(QLatin1Char('@') + name, colors[name].toString());
    sheet.replace(QStringLiteral("@skin"), skinData_);

    styleSheet_ = sheet;
    windowColor_ = QColor(colors[u"window"].toString());
}

bool TsuiSkinEngine::isTaggedToKeepOwnLook(const QWidget *widget) const {
    bool isNumber = false;
    const int tag = widget->property(kTagProperty).toInt(&isNumber);
    return isNumber && tag == disabledTag_;
}

bool TsuiSkinEngine::containsTaggedControl(const QWidget *widget) const {
    const QList<QWidget *> inside = widget->findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(),
                       [this](const QWidget *w) { return isTaggedToKeepOwnLook(w); });
}

void TsuiSkinEngine::registerForm(QWidget *form) {
    if (!form) return;
    if (!forms_.contains(form)) forms_.append(form);
    if (!active_ || styleSheet_.isEmpty() || isTaggedToKeepOwnLook(form) || isSkinned(form)) return;

    // The form's own background comes from its palette, not from a style sheet: a sheet set on the
    // form would reach every control in it, the ones tagged to keep their own look included.
    form->setProperty(kOriginalPaletteProperty, form->palette());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, windowColor_);
    form->setPalette(palette);
    skinControls(form);
}

void TsuiSkinEngine::skinControls(QWidget *parent) {
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Windows it owns are skinned on their own, when they open or are registered.
        if (child->isWindow() || isTaggedToKeepOwnLook(child)) continue;
        if (containsTaggedControl(child)) {
            skinControls(child);
            continue;
        }
        child->setStyleSheet(styleSheet_);
        child->setProperty(kSkinnedProperty, true);
    }
}

bool TsuiSkinEngine::isSkinned(const QWidget *form) const {
    return form && form->property(kOriginalPaletteProperty).isValid();
}

void TsuiSkinEngine::unskinForm(QWidget *form) {
    if (!isSkinned(form)) return;
    for (QWidget *control : form->findChildren<QWidget *>()) {
        if (control->isWindow() || !control->property(kSkinnedProperty).toBool()) continue;
        control->setStyleSheet(QString());
        control->setProperty(kSkinnedProperty, QVariant());
    }
    form->setPalette(form->property(kOriginalPaletteProperty).value<QPalette>());
    form->setProperty(kOriginalPaletteProperty, QVariant());
}

void TsuiSkinEngine::reskinAll() {
    forms_.removeAll(nullptr);
    for (const QPointer<QWidget> &form : forms_) {
        unskinForm(form);
        registerForm(form);
    }
}

void TsuiSkinEngine::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    reskinAll();
}

void TsuiSkinEngine::setSkinData(const QString &resourceFolder) {
    if (skinData_ == resourceFolder) return;
    skinData_ = resourceFolder;
    loadSkin();
    reskinAll();
}

void TsuiSkinEngine::setDrawScrollBar(bool on) {
    if (drawScrollBar_ == on) return;
    drawScrollBar_ = on;
    loadSkin();
    reskinAll();
}

bool TsuiSkinEngine::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType() || !active_)
        return QObject::eventFilter(watched, event);

    auto *widget = static_cast<QWidget *>(watched);
    if (widget == owner_ && !ownerShown_) {
        ownerShown_ = true;
        if (skinAllForms_) {
            for (QWidget *form : QApplication::topLevelWidgets())
                if (IsForm(form) && !IsDialogBox(form)) registerForm(form);
        }
    } else if (skinDialogs_ && widget->isWindow() && IsDialogBox(widget)) {
        registerForm(widget);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvel
