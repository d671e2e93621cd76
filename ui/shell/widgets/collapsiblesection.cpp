/*
 * Builds a card whose checkable header button holds the expanded state. setExpanded and isExpanded
 * go through that button, and its toggled signal shows or hides the content and rewrites the arrow
 * in the header. An error line between the header and the content is visible while it has text,
 * independent of whether the section is collapsed.
 */
#include "ui/shell/widgets/collapsiblesection.h"

#include "ui/shell/widgets/labels.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

CollapsibleSection::CollapsibleSection(const QString &title, QWidget *parent) : QFrame(parent), m_title(title)
{
    setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 10);
    layout->setSpacing(6);
    m_header = new QPushButton(this);
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    m_header->setProperty("role", QStringLiteral("sectionHeader"));
    m_header->setCheckable(true);
    // Starts expanded. Setting this before the connect emits nothing the section reacts to, so the
    // constructor calls updateHeader itself at the end.
    m_header->setChecked(true);
    // Stops the header from becoming a dialog's default button, which would toggle the section on
    // Enter.
    m_header->setAutoDefault(false);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_header);
    m_error = plainLabel({}, this, QStringLiteral("sectionError"));
    m_error->setProperty("role", QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    // Only this widget is hidden on collapse; the header and the error line stay shown.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("sectionContent"));
    m_body = new QVBoxLayout(m_content);
    m_body->setContentsMargins(4, 0, 4, 0);
    m_body->setSpacing(10);
    layout->addWidget(m_content);
    connect(m_header, &QPushButton::toggled, this, [this](bool on) {
        m_content->setVisible(on);
        updateHeader();
    });
    updateHeader();
}

void CollapsibleSection::setExpanded(bool expanded)
{
    // toggled fires only on an actual change, so setting the current state again does nothing.
    m_header->setChecked(expanded);
}

bool CollapsibleSection::isExpanded() const
{
    return m_header->isChecked();
}

void CollapsibleSection::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString CollapsibleSection::errorText() const
{
    return m_error->text();
}

void CollapsibleSection::updateHeader()
{
    // The title is fixed at construction; only the arrow prefix changes, ▾ when expanded and ▸
    // when collapsed.
    m_header->setText((isExpanded() ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + m_title);
}

} // namespace orvala
