#include "ui/shell/widgets/settingsform.h"

#include "ui/services/whenready.h"
#include "ui/shell/widgets/collapsiblesection.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/settingsbinder.h"
#include "ui/shell/widgets/toasthost.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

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

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("settingsContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const SettingsSection &s : std::as_const(m_spec.sections)) {
        auto *section = new CollapsibleSection(s.title, m_content);
        section->setObjectName(QStringLiteral("settingsSection_%1").arg(s.key));
        m_sections.insert(s.key, section);
        for (const SettingsField &f : s.fields) {
            m_sectionOf.insert(f.key, s.key);
            auto *row = new QWidget(section->content());
            auto *rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(3);
            QWidget *editor = m_binder->bind(f, row);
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
            auto *error = plainLabel({}, row, QStringLiteral("fieldError_%1").arg(f.key));
            error->setProperty("role", QStringLiteral("fieldError"));
            error->setWordWrap(true);
            error->hide();
            rowLayout->addWidget(error);
            m_fieldErrors.insert(f.key, error);
            section->body()->addWidget(row);
        }
        section->setExpanded(!s.collapsed);
        column->addWidget(section);
    }
    column->addStretch();
    scroll->setWidget(m_content);
    layout->addWidget(scroll, 1);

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
    footer->addWidget(m_discard);
    m_save = new QPushButton(m_spec.saveText, m_footer);
    m_save->setObjectName(QStringLiteral("settingsSave"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    footer->addWidget(m_save);
    layout->addWidget(m_footer);

    connect(m_save, &QPushButton::clicked, this, &SettingsForm::save);
    connect(m_discard, &QPushButton::clicked, this, &SettingsForm::discard);
    connect(m_binder, &SettingsBinder::dirtyChanged, this, &SettingsForm::updateFooter);
    connect(m_binder, &SettingsBinder::edited, this, [this](const QString &key) { setFieldError(key, {}); });
    connect(m_slot, &LoadSlot::stateChanged, this, &SettingsForm::updateFooter);
    updateFooter();
}

void SettingsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        reload();
    }
}

void SettingsForm::reload()
{
    m_slot->load(m_spec.load, [this](const ServerAnswer &answer) {
        const QJsonObject data = answer.data();
        clearErrors();
        m_binder->load(data.value(m_spec.recordField).toObject(), data);
    });
}

void SettingsForm::discard()
{
    if (m_saving)
        return;
    clearErrors();
    m_binder->discard();
}

void SettingsForm::save()
{
    if (m_saving || !m_binder->isDirty() || !m_slot->loadedOnce())
        return;
    clearErrors();
    const QHash<QString, QString> errors = m_binder->validate();
    if (!errors.isEmpty()) {
        for (auto it = errors.begin(); it != errors.end(); ++it)
            setFieldError(it.key(), it.value());
        m_error->setText(QStringLiteral("Corrija os campos destacados antes de salvar."));
        m_error->show();
        return;
    }
    m_saving = true;
    m_save->setText(QStringLiteral("Salvando..."));
    updateFooter();
    whenReady(this, m_spec.save(m_binder->record()),
              [this](const Result<QJsonValue> &result) { applySaveResult(result); });
}

void SettingsForm::applySaveResult(const Result<QJsonValue> &result)
{
    m_saving = false;
    m_save->setText(m_spec.saveText);
    const ServerAnswer answer = ServerAnswer::from(result, m_spec.saveFallback);
    if (answer.ok()) {
        m_binder->markSaved();
        if (m_toasts)
            m_toasts->success(m_spec.savedText);
        Q_EMIT saved();
    } else {
        m_error->setText(answer.errorText().isEmpty() ? m_spec.saveFallback : answer.errorText());
        m_error->show();
        if (answer.refused())
            showRefusal(answer.data());
    }
    updateFooter();
}

void SettingsForm::showRefusal(const QJsonObject &data)
{
    const QString message = m_error->text();
    const QString field = data.value(u"campo").toString();
    if (!field.isEmpty())
        setFieldError(field, message);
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
    QLabel *label = m_fieldErrors.value(key);
    if (!label)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
    if (QWidget *editor = m_binder->editor(key)) {
        editor->setProperty("invalid", !text.isEmpty());
        editor->style()->unpolish(editor);
        editor->style()->polish(editor);
    }
    if (!text.isEmpty()) {
        if (CollapsibleSection *s = m_sections.value(m_sectionOf.value(key)))
            s->setExpanded(true); // never hide the field that is wrong
    }
}

void SettingsForm::clearErrors()
{
    m_error->clear();
    m_error->hide();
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
    return label && !label->isHidden() ? label->text() : QString();
}

QString SettingsForm::statusText() const
{
    return m_status->text();
}

void SettingsForm::updateFooter()
{
    const bool loaded = m_slot->loadedOnce();
    m_scroll->setVisible(loaded);
    m_footer->setVisible(loaded);
    const bool dirty = m_binder->isDirty();
    m_status->setText(dirty ? QStringLiteral("● Alterações não salvas") : QStringLiteral("Sem alterações pendentes"));
    m_status->setProperty("tone", dirty ? QStringLiteral("warning") : QStringLiteral("muted"));
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
    m_save->setEnabled(dirty && !m_saving && loaded);
    m_discard->setEnabled(dirty && !m_saving);
}

} // namespace orvala
