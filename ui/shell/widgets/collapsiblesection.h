#pragma once

// A titled section that the operator can fold away: a header button with an
// arrow and the title, an error line under the header (a refusal naming the
// section), and the content.

#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvala {

class CollapsibleSection : public QFrame
{
    Q_OBJECT
public:
    CollapsibleSection(const QString &title, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    QWidget *content() const { return m_content; }
    QPushButton *header() const { return m_header; }

    void setExpanded(bool expanded);
    bool isExpanded() const;
    // The error under the header (empty text hides it).
    void setError(const QString &text);
    QString errorText() const;

private:
    void updateHeader();

    QString m_title;
    QPushButton *m_header = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_body = nullptr;
};

} // namespace orvala
