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

Q_SIGNALS:
    // The eye was switched (by the operator or by setRevealed), so that a
    // confirmation field can follow.
    void revealedChanged(bool revealed);

private:
    QAction *m_toggle = nullptr;
};

} // namespace orvala
