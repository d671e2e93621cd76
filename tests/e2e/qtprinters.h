/*
 * These PrintTo overloads make GoogleTest show QString and QByteArray values as quoted text, and
 * QJsonValue values as compact JSON.
 */
#pragma once

// Readable Qt values in GoogleTest failure messages.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// The value is wrapped in a one-element array because QJsonDocument holds only an array or an
// object, so a scalar 5 prints as [5].
inline void PrintTo(const QJsonValue &value, std::ostream *os)
{
    *os << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}
