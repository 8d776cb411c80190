// TOHUrlLabel: a label that behaves like a link in a web page.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// The "font colour" of the link rules is the label's text colour, QPalette::WindowText.
// A change of palette or font is the label's font-changed event.
class TOHUrlLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE setURL)
    Q_PROPERTY(QColor LinkColor READ LinkColor WRITE setLinkColor)
    Q_PROPERTY(QColor ALinkColor READ ALinkColor WRITE setALinkColor)
    Q_PROPERTY(QColor VLinkColor READ VLinkColor WRITE setVLinkColor)
    Q_PROPERTY(QColor HotColor READ HotColor WRITE setHotColor)

public:
    explicit TOHUrlLabel(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TOHUrlLabel)

    QString URL() const { return m_url; }
    void setURL(const QString &url) { m_url = url; }
    QColor LinkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QColor ALinkColor() const { return m_aLinkColor; }
    void setALinkColor(const QColor &color) { m_aLinkColor = color; }
    QColor VLinkColor() const { return m_vLinkColor; }
    void setVLinkColor(const QColor &color);
    QColor HotColor() const { return m_hotColor; }
    void setHotColor(const QColor &color) { m_hotColor = color; }

    QColor fontColor() const;
    void setFontColor(const QColor &color);
    bool visited() const { return m_visited; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor restingColor() const { return m_visited ? m_vLinkColor : m_linkColor; }
    void open();

    QString m_url;
    QColor m_linkColor{Qt::blue};
    QColor m_aLinkColor{Qt::red};
    QColor m_vLinkColor{0, 0, 128};  // navy
    QColor m_hotColor{Qt::red};
    bool m_visited = false;
    bool m_pressed = false;
    bool m_hovering = false;
};
