#include "ui/shell/widgets/loaderrorbox.h"

#include "ui/shell/widgets/labels.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

LoadErrorBox::LoadErrorBox(LoadSlot *slot, QWidget *parent, const QString &objectName) : QFrame(parent), m_slot(slot)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_loading = plainLabel({}, this, QStringLiteral("loadLoading"));
    m_loading->setProperty("tone", QStringLiteral("muted"));
    m_loading->hide();
    layout->addWidget(m_loading);

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("loadErrorFrame"));
    m_box->setProperty("role", QStringLiteral("error"));
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(8, 6, 8, 6);
    m_text = plainLabel({}, m_box, QStringLiteral("loadErrorText"));
    m_text->setProperty("tone", QStringLiteral("danger"));
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    m_retry = new QPushButton(QStringLiteral("Tentar novamente"), m_box);
    m_retry->setObjectName(QStringLiteral("loadRetry"));
    m_retry->setProperty("variant", QStringLiteral("danger"));
    m_retry->setAutoDefault(false);
    row->addWidget(m_retry, 0, Qt::AlignTop);
    layout->addWidget(m_box);

    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_slot && !m_slot->isLoading())
            m_slot->retry();
    });
    if (slot)
        connect(slot, &LoadSlot::stateChanged, this, &LoadErrorBox::update);
    update();
}

void LoadErrorBox::setLoadingText(const QString &text)
{
    m_loading->setText(text);
    update();
}

void LoadErrorBox::setShowsFailedCalls(bool shows)
{
    m_showsFailedCalls = shows;
    update();
}

QString LoadErrorBox::errorText() const
{
    return isShowingError() ? m_text->text() : QString();
}

bool LoadErrorBox::isShowingError() const
{
    return !m_box->isHidden();
}

void LoadErrorBox::update()
{
    const bool loading = m_slot && m_slot->isLoading();
    const bool error =
        m_slot && m_slot->hasError() && (m_showsFailedCalls || m_slot->errorKind() != ServerAnswer::Kind::Failed);
    m_text->setText(error ? m_slot->errorText() : QString());
    m_box->setVisible(error);
    m_loading->setVisible(loading && !m_loading->text().isEmpty());
    setVisible(error || m_loading->isVisibleTo(this));
}

} // namespace orvala
