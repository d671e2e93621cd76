#pragma once

// A choice among the entries of a server list (price tables, locations,
// payment forms…): "Nenhum" first (value 0) unless the declaration leaves
// it out, then each entry as "{sigla} — {nome}" (or its name). The list can
// be typed into to search it. A stored value that is not among the entries
// is kept and shown as "{code} (não listado)", so saving never drops it.
// The entries come from a command (load()) or from an answer the owner
// already has (setOptions()).

#include "ui/shell/widgets/loadslot.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace orvala {

class LookupSelect : public QComboBox
{
    Q_OBJECT
public:
    struct Options
    {
        QString valueField = QStringLiteral("cod");
        // The entry's text; default "{sigla} — {nome}", or `nome` alone.
        std::function<QString(const QJsonObject &entry)> label;
        bool hasNone = true;
        QString noneLabel = QStringLiteral("Nenhum");
        QJsonValue noneValue = 0;
        // Values are sent as numbers when they read as one ("3" → 3).
        bool numericValues = true;
    };

    explicit LookupSelect(QWidget *parent = nullptr);
    explicit LookupSelect(Options options, QWidget *parent = nullptr);

    // The entries, from an answer already at hand.
    void setOptions(const QJsonArray &entries);
    // Fixed choices (value, text).
    void setChoices(const QList<std::pair<QJsonValue, QString>> &choices);
    // The entries, from `request`'s `data.{rowsField}`; the old entries stay
    // when the load fails.
    void load(LoadSlot::Request request, const QString &rowsField);
    LoadSlot *slot() const { return m_slot; }

    void setValue(const QJsonValue &value);
    QJsonValue value() const;
    // Whether the value is one the entries do not hold.
    bool isUnlisted() const;

    // "{sigla} — {nome}" or `nome`.
    static QString defaultLabel(const QJsonObject &entry);
    // How two values compare: 3, 3.0 and "3" are the same code.
    static QString key(const QJsonValue &value);

Q_SIGNALS:
    // The operator chose another entry (not sent for setValue()).
    void edited(const QJsonValue &value);

private:
    void rebuild(const QList<std::pair<QJsonValue, QString>> &entries);
    void restoreText();

    Options m_options;
    LoadSlot *m_slot = nullptr;
    QJsonValue m_value;
    bool m_setting = false;
};

} // namespace orvala
