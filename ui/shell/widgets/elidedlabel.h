#pragma once

#include <QLabel>

namespace orvala {

// A one-line plain-text label that fits any width: a text longer than the
// room it has ends in "…", and then shows whole in the tool tip. Layouts may
// make it as narrow as "…". Until it is shown (and so laid out) it holds the
// whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }
    bool isElided() const { return text() != m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QString m_fullText;
};

} // namespace orvala
