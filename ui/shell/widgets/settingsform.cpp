/*
 * Builds a settings form from a SettingsSpec. The constructor lays out the sections, either in one
 * scrolling column or one scrolling tab per tab name, and binds each field's editor through a
 * SettingsBinder. The first show starts the load through a LoadSlot, and its answer fills the
 * binder. save validates the touched fields, sends the merged record and applies the answer. Form,
 * field and section errors go into labels kept by key. updateFooter keeps the visibility, the
 * status text and the buttons in step with the slot's state, the binder's dirty flag and m_saving.
 */
#include "ui/shell/widgets/settingsform.h"

#include "ui/services/whenready.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/collapsiblesection.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/settingsbinder.h"
#include "ui/shell/widgets/styleproperty.h"
#include "ui/shell/widgets/toasthost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvala {

SettingsForm::SettingsForm(SettingsSpec spec, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_spec(std::move(spec)), m_toasts(toasts)
{
    setObjectName(QStringLiteral("settingsForm"));
    m_binder = new SettingsBinder(this);
    m_slot = new LoadSlot(this, m_spec.loadFallback);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    m_loadBox = new LoadErrorBox(m_slot, this, QStringLiteral("settingsLoad"));
    m_loadBox->setLoadingText(m_spec.loadingText);
    layout->addWidget(m_loadBox);

    // The sections, on tabs when they name any, else in one scrolling column.
    auto scrolling = [](QWidget *parent, const QString &name, QVBoxLayout **column) {
        auto *scroll = new QScrollArea(parent);
        scroll->setObjectName(name);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        content->setObjectName(QStringLiteral("settingsContent"));
        *column = new QVBoxLayout(content);
        (*column)->setContentsMargins(0, 0, 0, 0);
        (*column)->setSpacing(12);
        scroll->setWidget(content);
        return scroll;
    };
    QStringList tabNames;
    // Tab names are kept in the order they first appear. Once any section names a tab, sections
    // without a tab match no tab and are not built.
    for (const SettingsSection &s : std::as_const(m_spec.sections)) {
        if (!s.tab.isEmpty() && !tabNames.contains(s.tab))
            tabNames.append(s.tab);
    }
    if (tabNames.isEmpty()) {
        QVBoxLayout *column = nullptr;
        auto *scroll = scrolling(this, QStringLiteral("settingsScroll"), &column);
        // m_scroll is what updateFooter shows or hides: the single scroll area here, the tab
        // widget below.
        m_scroll = scroll;
        m_content = scroll->widget();
        for (const SettingsSection &s : std::as_const(m_spec.sections))
            column->addWidget(buildSection(s, m_content));
        column->addStretch();
        // Stretch 1 gives the sections all the height the error and footer rows leave.
        layout->addWidget(scroll, 1);
    } else {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("settingsTabs"));
        m_tabs->setDocumentMode(true);
        m_scroll = m_tabs;
        for (int t = 0; t < tabNames.size(); ++t) {
            QVBoxLayout *column = nullptr;
            auto *scroll = scrolling(m_tabs, QStringLiteral("settingsTab%1").arg(t), &column);
            for (const SettingsSection &s : std::as_const(m_spec.sections)) {
                if (s.tab != tabNames.at(t))
                    continue;
                // Maps a section key to its tab index, so showFieldPlace can switch to the tab of
                // a wrong field.
                m_tabOf.insert(s.key, t);
                column->addWidget(buildSection(s, scroll->widget()));
            }
            column->addStretch();
            m_tabs->addTab(scroll, tabNames.at(t));
        }
        m_content = m_tabs;
        layout->addWidget(m_tabs, 1);
    }

    // A form-level error line, hidden until a validation failure or a failed save fills it.
    m_error = plainLabel({}, this, QStringLiteral("settingsError"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    m_footer = new QWidget(this);
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    m_status = plainLabel({}, m_footer, QStringLiteral("settingsStatus"));
    footer->addWidget(m_status, 1);
    m_discard = new QPushButton(QStringLiteral("Descartar"), m_footer);
    m_discard->setObjectName(QStringLiteral("settingsDiscard"));
    m_discard->setAutoDefault(false);
    m_discard->setVisible(m_spec.discardable);
    footer->addWidget(m_discard);
    m_save = new QPushButton(m_spec.saveText, m_footer);
    m_save->setObjectName(QStringLiteral("settingsSave"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    footer->addWidget(m_save);
    layout->addWidget(m_footer);

    connect(m_save, &QPushButton::clicked, this, &SettingsForm::save);
    connect(m_discard, &QPushButton::clicked, this, &SettingsForm::discard);
    // The footer follows both the binder's dirty flag and the slot's load state.
    connect(m_binder, &SettingsBinder::dirtyChanged, this, &SettingsForm::updateFooter);
    // Editing a field clears that field's own error at once.
    connect(m_binder, &SettingsBinder::edited, this, [this](const QString &key) { setFieldError(key, {}); });
    connect(m_slot, &LoadSlot::stateChanged, this, &SettingsForm::updateFooter);
    // Runs once before any load, which hides the sections and footer until the slot has loaded.
    updateFooter();
}

// Registers the section in m_sections, each field's section in m_sectionOf and each field's error
// label in m_fieldErrors. The error and place lookups later use these maps.
QWidget *SettingsForm::buildSection(const SettingsSection &s, QWidget *parent)
{
    auto *section = new CollapsibleSection(s.title, parent);
    section->setObjectName(QStringLiteral("settingsSection_%1").arg(s.key));
    if (s.title.isEmpty())
        section->header()->hide();
    m_sections.insert(s.key, section);
    // A column count of 0 or less counts as 1, and one column skips the grid.
    const int columns = std::max(1, s.columns);
    QGridLayout *grid = nullptr;
    if (columns > 1) {
        auto *holder = new QWidget(section->content());
        grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(10);
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        section->body()->addWidget(holder);
    }
    int cell = 0;
    for (const SettingsField &f : s.fields) {
        m_sectionOf.insert(f.key, s.key);
        auto *row = new QWidget(section->content());
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(3);
        QWidget *editor = m_binder->bind(f, row);
        // A disabled editor cannot be edited by the operator, so its field stays untouched and
        // goes back as loaded.
        editor->setEnabled(!f.readOnly);
        // A check box shows its own label text, so only the other kinds get a separate label,
        // buddied to the editor.
        if (f.kind != SettingsField::Kind::Check) {
            auto *label = plainLabel(f.label, row);
            label->setProperty("tone", QStringLiteral("secondary"));
            label->setBuddy(editor);
            rowLayout->addWidget(label);
        }
        if (f.kind == SettingsField::Kind::Percentage) {
            auto *line = new QHBoxLayout;
            line->addWidget(editor, 1);
            line->addWidget(plainLabel(QStringLiteral("%"), row));
            rowLayout->addLayout(line);
        } else {
            rowLayout->addWidget(editor);
        }
        if (!f.description.isEmpty()) {
            auto *description = plainLabel(f.description, row);
            description->setProperty("tone", QStringLiteral("muted"));
            description->setProperty("textSize", QStringLiteral("small"));
            description->setWordWrap(true);
            rowLayout->addWidget(description);
        }
        // Each field gets a hidden error label named after its key, which setFieldError fills.
        auto *error = plainLabel({}, row, QStringLiteral("fieldError_%1").arg(f.key));
        error->setProperty("role", QStringLiteral("fieldError"));
        error->setWordWrap(true);
        error->hide();
        rowLayout->addWidget(error);
        m_fieldErrors.insert(f.key, error);
        if (!grid) {
            section->body()->addWidget(row);
            continue;
        }
        if (f.wide && cell % columns != 0)
            cell += columns - cell % columns; // a wide field starts a line
        grid->addWidget(row, cell / columns, cell % columns, 1, f.wide ? columns : 1, Qt::AlignTop);
        cell += f.wide ? columns : 1;
    }
    if (!s.noteTitle.isEmpty() || !s.noteText.isEmpty()) {
        auto *note = new Callout(section->content());
        note->setObjectName(QStringLiteral("settingsNote_%1").arg(s.key));
        note->setTone(Tone::Info);
        note->setTitle(s.noteTitle);
        note->setText(s.noteText);
        section->body()->addWidget(note);
    }
    section->setExpanded(!s.collapsed);
    return section;
}

void SettingsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads only on the first show. Later shows keep what is on screen unless reload is called.
    if (!m_shownOnce) {
        m_shownOnce = true;
        reload();
    }
}

void SettingsForm::reload()
{
    // The record is taken from `recordField` of the answer's data, and the whole data object goes
    // along as the source of select entries. Old errors are cleared first.
    m_slot->load(m_spec.load, [this](const ServerAnswer &answer) {
        const QJsonObject data = answer.data();
        clearErrors();
        m_binder->load(data.value(m_spec.recordField).toObject(), data);
    });
}

void SettingsForm::discard()
{
    // Ignored while a save is pending, so the editors are not reset under the record being sent.
    if (m_saving)
        return;
    clearErrors();
    m_binder->discard();
}

void SettingsForm::save()
{
    // Does nothing while a save is pending, when nothing changed, or before the slot has loaded
    // once.
    if (m_saving || !m_binder->isDirty() || !m_slot->loadedOnce())
        return;
    clearErrors();
    const QHash<QString, QString> errors = m_binder->validate();
    if (!errors.isEmpty()) {
        for (auto it = errors.begin(); it != errors.end(); ++it)
            setFieldError(it.key(), it.value());
        // The first wrong field in the order of the form comes into view.
        for (const SettingsSection &sec : std::as_const(m_spec.sections)) {
            const auto wrong = std::find_if(sec.fields.begin(), sec.fields.end(),
                                            [&errors](const SettingsField &f) { return errors.contains(f.key); });
            if (wrong != sec.fields.end()) {
                showFieldPlace(wrong->key);
                break;
            }
        }
        m_error->setText(QStringLiteral("Corrija os campos destacados antes de salvar."));
        m_error->show();
        return;
    }
    // m_saving is set and the footer updated before sending, so save and discard are disabled
    // while the answer is awaited.
    m_saving = true;
    m_save->setText(QStringLiteral("Salvando..."));
    updateFooter();
    // Sends the loaded record with the touched fields laid over it. whenReady calls
    // applySaveResult with the result, using this form as its context.
    whenReady(this, m_spec.save(m_binder->record()),
              [this](const Result<QJsonValue> &result) { applySaveResult(result); });
}

void SettingsForm::applySaveResult(const Result<QJsonValue> &result)
{
    // Saving ends and the button text comes back on success and failure alike.
    m_saving = false;
    m_save->setText(m_spec.saveText);
    const ServerAnswer answer = ServerAnswer::from(result, m_spec.saveFallback);
    if (answer.ok()) {
        // markSaved comes before the signal, so receivers of saved() see a binder with no changes.
        m_binder->markSaved();
        if (m_toasts)
            m_toasts->success(m_spec.savedText);
        Q_EMIT saved();
    } else {
        m_error->setText(answer.errorText().isEmpty() ? m_spec.saveFallback : answer.errorText());
        m_error->show();
        // Only a refusal can carry details in its data. A failed call shows just the text.
        if (answer.refused())
            showRefusal(answer.data());
    }
    updateFooter();
}

// Reads optional keys from a refusal's data. "campo" names one field, which gets the form message
// and is brought into view. "secao" names a section, which shows the message and opens. "erros"
// maps field keys to their own texts. Keys the form does not know are ignored by the lookups.
void SettingsForm::showRefusal(const QJsonObject &data)
{
    const QString message = m_error->text();
    const QString field = data.value(u"campo").toString();
    if (!field.isEmpty()) {
        setFieldError(field, message);
        showFieldPlace(field);
    }
    const QString section = data.value(u"secao").toString();
    if (CollapsibleSection *s = m_sections.value(section)) {
        s->setError(message);
        s->setExpanded(true);
    }
    const QJsonObject errors = data.value(u"erros").toObject();
    for (auto it = errors.begin(); it != errors.end(); ++it)
        setFieldError(it.key(), it.value().toString());
}

void SettingsForm::setFieldError(const QString &key, const QString &text)
{
    // Keys the form has no field for are ignored.
    QLabel *label = m_fieldErrors.value(key);
    if (!label)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
    if (QWidget *editor = m_binder->editor(key)) {
        // The editor's invalid style follows whether there is a text, so clearing also removes the
        // mark.
        setStyleProperty(editor, "invalid", !text.isEmpty());
    }
    if (!text.isEmpty()) {
        if (CollapsibleSection *s = m_sections.value(m_sectionOf.value(key)))
            s->setExpanded(true); // never hide the field that is wrong
    }
}

void SettingsForm::showFieldPlace(const QString &key)
{
    const QString section = m_sectionOf.value(key);
    // m_tabOf is filled only in the tabbed layout, so a single column skips the tab switch.
    if (m_tabs && m_tabOf.contains(section))
        m_tabs->setCurrentIndex(m_tabOf.value(section));
    if (CollapsibleSection *s = m_sections.value(section))
        s->setExpanded(true);
}

void SettingsForm::clearErrors()
{
    m_error->clear();
    m_error->hide();
    // Each field error is cleared through setFieldError, so the invalid marks on editors go as
    // well.
    for (auto it = m_fieldErrors.begin(); it != m_fieldErrors.end(); ++it)
        setFieldError(it.key(), {});
    for (CollapsibleSection *s : std::as_const(m_sections))
        s->setError({});
}

bool SettingsForm::hasUnsavedChanges() const
{
    return m_binder->isDirty();
}

QString SettingsForm::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

QString SettingsForm::fieldError(const QString &key) const
{
    QLabel *label = m_fieldErrors.value(key);
    // A hidden label reports no error.
    return label && !label->isHidden() ? label->text() : QString();
}

QString SettingsForm::statusText() const
{
    return m_status->text();
}

void SettingsForm::updateFooter()
{
    const bool loaded = m_slot->loadedOnce();
    // Until the first load, the sections and footer stay hidden.
    m_scroll->setVisible(loaded);
    m_footer->setVisible(loaded);
    const bool dirty = m_binder->isDirty();
    m_status->setText(dirty ? QStringLiteral("● Alterações não salvas") : QStringLiteral("Sem alterações pendentes"));
    setStyleProperty(m_status, "tone", dirty ? QStringLiteral("warning") : QStringLiteral("muted"));
    // Save needs changes, no pending save and a completed load. Discard needs only changes and no
    // pending save.
    m_save->setEnabled(dirty && !m_saving && loaded);
    m_discard->setEnabled(dirty && !m_saving);
    m_discard->setVisible(m_spec.discardable);
}

} // namespace orvala
