#pragma once

#include <QLineEdit>

namespace orvala {

// A password field with a show/hide toggle at its end.
class PasswordField : public QLineEdit
{
    Q_OBJECT
public:
    explicit PasswordField(QWidget *parent = nullptr);

    bool isRevealed() const { return echoMode() == QLineEdit::Normal; }
    void setRevealed(bool revealed);

private:
    QAction *m_toggle = nullptr;
};

} // namespace orvala
