// TOHUrlLabel: a label that behaves like a link in a web page.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace quorvel {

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

    QString URL() const { return url_; }
    void setURL(const QString &url) { url_ = url; }
    QColor LinkColor() const { return linkColor_; }
    void setLinkColor(const QColor &color);
    QColor ALinkColor() const { return aLinkColor_; }
    void setALinkColor(const QColor &color) { aLinkColor_ = color; }
    QColor VLinkColor() const { return vLinkColor_; }
    void setVLinkColor(const QColor &color);
    QColor HotColor() const { return hotColor_; }
    void setHotColor(const QColor &color) { hotColor_ = color; }

    QColor fontColor() const;
    void setFontColor(const QColor &color);
    bool visited() const { return visited_; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor restingColor() const { return visited_ ? vLinkColor_ : linkColor_; }
    void open();

    QString url_;
    QColor linkColor_{Qt::blue};
    QColor aLinkColor_{Qt::red};
    QColor vLinkColor_{0, 0, 128};  // navy
    QColor hotColor_{Qt::red};
    bool visited_ = false;
    bool pressed_ = false;
    bool hovering_ = false;
};

}  // namespace quorvel
