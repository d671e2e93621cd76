#pragma once

// A settings form: collapsible sections of declared fields, loaded from one
// command and saved whole with another. The footer tells whether there are
// unsaved changes and offers "Descartar" (back to the loaded values) and
// "Salvar" (only with changes; "Salvando..." and disabled until the answer).
// A refusal of the save shows its message above the footer and, when its
// `data` names a field (`campo`), a section (`secao`) or several fields
// (`erros`: key → text), at that field or section too; the edits stay. A
// form whose load failed shows only the error with "Tentar novamente".

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/settingsfield.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace orvala {

class CollapsibleSection;
class LoadErrorBox;
class SettingsBinder;
class ToastHost;

struct SettingsSpec
{
    QList<SettingsSection> sections;
    // The load request; its `data.{recordField}` is the record, and the rest
    // of `data` holds the option lists of select fields.
    LoadSlot::Request load;
    QString recordField;
    // The save request for the whole record.
    std::function<CommandCatalogue::Reply(const QJsonObject &record)> save;
    QString loadingText = QStringLiteral("Carregando configurações...");
    QString loadFallback = QStringLiteral("Erro ao carregar");
    QString saveFallback = QStringLiteral("Erro ao salvar");
    QString saveText = QStringLiteral("Salvar");
    QString savedText = QStringLiteral("Configurações salvas com sucesso!");
    // The footer offers "Descartar" (back to the loaded values).
    bool discardable = true;
};

class SettingsForm : public QWidget
{
    Q_OBJECT
public:
    SettingsForm(SettingsSpec spec, ToastHost *toasts = nullptr, QWidget *parent = nullptr);

    // Loads the record (also done when first shown).
    void reload();
    void save();
    void discard();

    SettingsBinder *binder() const { return m_binder; }
    LoadSlot *slot() const { return m_slot; }
    CollapsibleSection *section(const QString &key) const { return m_sections.value(key); }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *discardButton() const { return m_discard; }
    // The tabs (null when the sections name none).
    QTabWidget *tabs() const { return m_tabs; }
    bool isSaving() const { return m_saving; }
    bool hasUnsavedChanges() const;
    QString errorText() const;
    QString fieldError(const QString &key) const;
    QString statusText() const;

Q_SIGNALS:
    void saved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applySaveResult(const Result<QJsonValue> &result);
    void showRefusal(const QJsonObject &data);
    void setFieldError(const QString &key, const QString &text);
    void clearErrors();
    void updateFooter();
    QWidget *buildSection(const SettingsSection &s, QWidget *parent);
    void showFieldPlace(const QString &key);

    SettingsSpec m_spec;
    ToastHost *m_toasts = nullptr;
    SettingsBinder *m_binder = nullptr;
    LoadSlot *m_slot = nullptr;
    LoadErrorBox *m_loadBox = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QHash<QString, CollapsibleSection *> m_sections;
    QHash<QString, QString> m_sectionOf; // field key → section key
    QTabWidget *m_tabs = nullptr;
    QHash<QString, int> m_tabOf; // section key → tab index
    QHash<QString, QLabel *> m_fieldErrors;
    QLabel *m_error = nullptr;
    QWidget *m_footer = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
    bool m_saving = false;
    bool m_shownOnce = false;
};

} // namespace orvala
