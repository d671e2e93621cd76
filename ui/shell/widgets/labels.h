#pragma once

#include <QLabel>

namespace orvala {

// A label that shows its text as plain text (never as rich text), named for
// tests, optionally in one of the style sheet's tones (secondary, muted,
// success, warning, danger, accent).
inline QLabel *plainLabel(const QString &text, const char *objectName, QWidget *parent, const char *tone = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1StringView(objectName));
    label->setTextFormat(Qt::PlainText);
    if (tone)
        label->setProperty("tone", QLatin1StringView(tone));
    return label;
}

// The same with the object name given as text (empty: none).
inline QLabel *plainLabel(const QString &text, QWidget *parent = nullptr, const QString &objectName = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

// A text for a button, menu item or action shown as typed: Qt reads "&" there
// as the mark of a keyboard shortcut (and hides it), so it is doubled.
inline QString buttonText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

// A tool tip that shows `text` as typed: Qt would read a text that looks like
// markup as rich text, so it is escaped inside a paragraph that keeps its
// blanks and line breaks.
inline QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace orvala
