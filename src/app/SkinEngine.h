// The skin engine: gives the program's windows, message boxes and file dialogs one custom look,
// carried as a resource (colours, a style sheet and button pictures) inside the program.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "about/SkinTag.h"

namespace quorvel {

class TsuiSkinEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(QString SkinData READ SkinData WRITE setSkinData)
    Q_PROPERTY(bool SkinAllForms READ SkinAllForms WRITE setSkinAllForms)
    Q_PROPERTY(bool SkinDialogs READ SkinDialogs WRITE setSkinDialogs)
    Q_PROPERTY(bool DrawScrollBar READ DrawScrollBar WRITE setDrawScrollBar)
    Q_PROPERTY(int DisabledTag READ DisabledTag WRITE setDisabledTag)
    Q_PROPERTY(QString ResSysMenuMin READ ResSysMenuMin WRITE setResSysMenuMin)
    Q_PROPERTY(QString ResSysMenuMax READ ResSysMenuMax WRITE setResSysMenuMax)
    Q_PROPERTY(QString ResSysMenuClose READ ResSysMenuClose WRITE setResSysMenuClose)

public:
    // One engine per window: it skins that window when the window is first shown.
    explicit TsuiSkinEngine(QWidget *owner);
    Q_DISABLE_COPY_MOVE(TsuiSkinEngine)

    // Skins form and its controls now, except any control tagged DisabledTag and what it holds.
    void registerForm(QWidget *form);

    bool Active() const { return active_; }
    void setActive(bool active);
    // Where the built-in skin sits among the program's resources.
    QString SkinData() const { return skinData_; }
    void setSkinData(const QString &resourceFolder);
    bool SkinAllForms() const { return skinAllForms_; }
    void setSkinAllForms(bool on) { skinAllForms_ = on; }
    bool SkinDialogs() const { return skinDialogs_; }
    void setSkinDialogs(bool on) { skinDialogs_ = on; }
    bool DrawScrollBar() const { return drawScrollBar_; }
    void setDrawScrollBar(bool on);
    int DisabledTag() const { return disabledTag_; }
    void setDisabledTag(int tag) { disabledTag_ = tag; }
    // Texts of the window menu's commands, for a skinned caption's menu. Our windows keep the
    // desktop's own caption, so these are carried as settings only.
    QString ResSysMenuMin() const { return resSysMenuMin_; }
    void setResSysMenuMin(const QString &text) { resSysMenuMin_ = text; }
    QString ResSysMenuMax() const { return resSysMenuMax_; }
    void setResSysMenuMax(const QString &text) { resSysMenuMax_ = text; }
    QString ResSysMenuClose() const { return resSysMenuClose_; }
    void setResSysMenuClose(const QString &text) { resSysMenuClose_ = text; }

    // The style sheet controls get, and the colour behind them; empty until a skin is loaded.
    QString styleSheet() const { return styleSheet_; }
    QColor windowColor() const { return windowColor_; }

    bool isSkinned(const QWidget *form) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSkin();
    bool isTaggedToKeepOwnLook(const QWidget *widget) const;
    bool containsTaggedControl(const QWidget *widget) const;
    void skinControls(QWidget *parent);
    void unskinForm(QWidget *form);
    void reskinAll();

    QPointer<QWidget> owner_;
    QList<QPointer<QWidget>> forms_;
    bool ownerShown_ = false;

    bool active_ = true;
    QString skinData_ = QStringLiteral(":/skin");
    bool skinAllForms_ = true;
    bool skinDialogs_ = true;
    bool drawScrollBar_ = true;
    int disabledTag_ = kUnskinnedTag;
    QString resSysMenuMin_ = QStringLiteral("Mi&nimize");
    QString resSysMenuMax_ = QStringLiteral("Ma&ximize/Restore");
    QString resSysMenuClose_ = QStringLiteral("&Close");

    QString styleSheet_;
    QColor windowColor_;
};

}  // namespace quorvel
