// The skin engine: gives the program's windows, message boxes and file dialogs one custom look,
// carried as a resource (colours, a style sheet and button pictures) inside the program.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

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
    // A widget's tag is this dynamic int property; the one equal to DisabledTag keeps its own look.
    static constexpr char TagProperty[] = "tag";

    // One engine per window: it skins that window when the window is first shown.
    explicit TsuiSkinEngine(QWidget *owner);
    Q_DISABLE_COPY_MOVE(TsuiSkinEngine)

    // Skins form and its controls now, except any control tagged DisabledTag and what it holds.
    void RegisterForm(QWidget *form);

    bool Active() const { return m_active; }
    void setActive(bool active);
    // Where the built-in skin sits among the program's resources.
    QString SkinData() const { return m_skinData; }
    void setSkinData(const QString &resourceFolder);
    bool SkinAllForms() const { return m_skinAllForms; }
    void setSkinAllForms(bool on) { m_skinAllForms = on; }
    bool SkinDialogs() const { return m_skinDialogs; }
    void setSkinDialogs(bool on) { m_skinDialogs = on; }
    bool DrawScrollBar() const { return m_drawScrollBar; }
    void setDrawScrollBar(bool on);
    int DisabledTag() const { return m_disabledTag; }
    void setDisabledTag(int tag) { m_disabledTag = tag; }
    // Texts of the window menu's commands, for a skinned caption's menu. Our windows keep the
    // desktop's own caption, so these are carried as settings only.
    QString ResSysMenuMin() const { return m_resSysMenuMin; }
    void setResSysMenuMin(const QString &text) { m_resSysMenuMin = text; }
    QString ResSysMenuMax() const { return m_resSysMenuMax; }
    void setResSysMenuMax(const QString &text) { m_resSysMenuMax = text; }
    QString ResSysMenuClose() const { return m_resSysMenuClose; }
    void setResSysMenuClose(const QString &text) { m_resSysMenuClose = text; }

    // The style sheet controls get, and the colour behind them; empty until a skin is loaded.
    QString StyleSheet() const { return m_styleSheet; }
    QColor WindowColor() const { return m_windowColor; }

    bool IsSkinned(const QWidget *form) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSkin();
    bool keepsOwnLook(const QWidget *widget) const;
    bool holdsOwnLook(const QWidget *widget) const;
    void skinControls(QWidget *parent);
    void unskinForm(QWidget *form);
    void reskinAll();

    QPointer<QWidget> m_owner;
    QList<QPointer<QWidget>> m_forms;
    bool m_ownerShown = false;

    bool m_active = true;
    QString m_skinData = QStringLiteral(":/skin");
    bool m_skinAllForms = true;
    bool m_skinDialogs = true;
    bool m_drawScrollBar = true;
    int m_disabledTag = 9999;
    QString m_resSysMenuMin = QStringLiteral("Mi&nimize");
    QString m_resSysMenuMax = QStringLiteral("Ma&ximize/Restore");
    QString m_resSysMenuClose = QStringLiteral("&Close");

    QString m_styleSheet;
    QColor m_windowColor;
};
