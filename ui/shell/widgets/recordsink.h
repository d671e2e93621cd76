#pragma once

// Where the records an operator opens are told: a list tells the nearest
// ancestor that keeps them (the module frame), which adds where the list is
// shown, so the command palette can offer the last records opened again.

#include <QJsonObject>
#include <QString>

class QWidget;

namespace orvala {

struct OpenedRecord
{
    QString label;   // "123 · Maria Souza"
    QString listKey; // which list of its view opened it (the list's title)
    QString id;      // the row's id in that list
    QJsonObject row; // the row as listed, handed to the list to open it again
    QString moduleId{};
    QString itemId{};
    QString place{}; // "Comercial › Clientes"
};

class RecordSink
{
public:
    virtual void recordOpened(const OpenedRecord &record) = 0;

    // Tells the nearest ancestor of `from` that keeps opened records.
    static void report(QWidget *from, const OpenedRecord &record);

protected:
    ~RecordSink() = default;
};

} // namespace orvala
