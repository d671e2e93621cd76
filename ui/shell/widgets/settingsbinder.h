#pragma once

// Binds the declared fields of a settings form to their editors: fills them
// from the loaded record (a field the record lacks shows its default), tells
// when the operator changed something, checks what was typed, and gives the
// record to save: the loaded record, fields the form does not show
// included, with the values of the fields the operator changed. A field left
// untouched goes back exactly as it came (or stays absent).

#include "ui/shell/widgets/settingsfield.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>

class QWidget;

namespace orvala {

class SettingsBinder : public QObject
{
    Q_OBJECT
public:
    explicit SettingsBinder(QObject *parent = nullptr);

    // Makes the editor of `field` under `parent` (named after the key).
    QWidget *bind(const SettingsField &field, QWidget *parent);
    QWidget *editor(const QString &key) const { return m_editors.value(key); }
    const SettingsField *field(const QString &key) const;

    // Fills every editor from `record`; select entries come from `data`.
    void load(const QJsonObject &record, const QJsonObject &data = {});
    // Back to the loaded values.
    void discard();
    // The values just saved become the loaded ones.
    void markSaved();

    // The record to save.
    QJsonObject record() const;
    // What is wrong with the changed fields (key → text); empty when all read.
    QHash<QString, QString> validate() const;
    bool isDirty() const { return m_dirty; }
    QStringList changedKeys() const { return QStringList(m_touched.begin(), m_touched.end()); }

    // The text a number field shows for `value`.
    static QString numberText(const SettingsField &field, double value);

Q_SIGNALS:
    void dirtyChanged(bool dirty);
    // The operator changed the field of `key`.
    void edited(const QString &key);

private:
    void fill(const SettingsField &field, const QJsonValue &value);
    QJsonValue read(const SettingsField &field, QString *error) const;
    void changed(const QString &key);
    void setDirty(bool dirty);

    QList<SettingsField> m_fields;
    QHash<QString, QWidget *> m_editors;
    QJsonObject m_loaded;
    QJsonObject m_data;
    QSet<QString> m_touched;
    bool m_filling = false;
    bool m_dirty = false;
};

} // namespace orvala
