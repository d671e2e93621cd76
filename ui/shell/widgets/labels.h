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

} // namespace orvala
