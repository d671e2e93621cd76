/*
 * Shows a LoadSlot's state: a red error frame with a retry button, an optional loading line, or
 * nothing at all. update() recomputes every part from the slot whenever stateChanged fires or a
 * setting changes. The loading label and the error frame are created only when first needed. The
 * slot is held by QPointer, so a destroyed slot reads as not loading and without an error.
 */
#include "ui/shell/widgets/loaderrorbox.h"

#include "ui/shell/widgets/labels.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

LoadErrorBox::LoadErrorBox(LoadSlot *slot, QWidget *parent, const QString &objectName) : QFrame(parent), m_slot(slot)
{
    setObjectName(objectName);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    // The loading line and the red box are made when first needed: most
    // boxes never show either, and a view may hold a dozen of them.
    if (slot)
        connect(slot, &LoadSlot::stateChanged, this, &LoadErrorBox::update);
    update();
}

void LoadErrorBox::setLoadingText(const QString &text)
{
    // An empty text before any label exists creates nothing.
    if (!m_loading && text.isEmpty())
        return;
    if (!m_loading) {
        m_loading = plainLabel({}, "loadLoading", this, "muted");
        m_loading->hide();
        // Inserting at index 0 keeps the loading line above the error frame, which may already
        // exist.
        m_layout->insertWidget(0, m_loading);
    }
    m_loading->setText(text);
    update();
}

void LoadErrorBox::makeBox()
{
    if (m_box)
        return;
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("loadErrorFrame"));
    m_box->setProperty("role", QStringLiteral("error"));
    m_box->hide();
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(8, 6, 8, 6);
    m_text = plainLabel({}, "loadErrorText", m_box, "danger");
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    m_retry = new QPushButton(QStringLiteral("Tentar novamente"), m_box);
    m_retry->setObjectName(QStringLiteral("loadRetry"));
    m_retry->setProperty("variant", QStringLiteral("danger"));
    m_retry->setAutoDefault(false);
    row->addWidget(m_retry, 0, Qt::AlignTop);
    m_layout->addWidget(m_box);
    // A click while a request is still running is ignored, so retry never stacks a second request.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_slot && !m_slot->isLoading())
            m_slot->retry();
    });
}

QPushButton *LoadErrorBox::retryButton()
{
    makeBox();
    return m_retry;
}

void LoadErrorBox::setShowsFailedCalls(bool shows)
{
    m_showsFailedCalls = shows;
    update();
}

QString LoadErrorBox::errorText() const
{
    // While the frame is hidden the label may still hold text, so the visibility check decides
    // what is returned.
    return isShowingError() ? m_text->text() : QString();
}

bool LoadErrorBox::isShowingError() const
{
    return m_box && !m_box->isHidden();
}

void LoadErrorBox::update()
{
    const bool loading = m_slot && m_slot->isLoading();
    // Errors of kind Failed are left out when m_showsFailedCalls is false; refusals always show.
    const bool error =
        m_slot && m_slot->hasError() && (m_showsFailedCalls || m_slot->errorKind() != ServerAnswer::Kind::Failed);
    if (error)
        makeBox();
    if (m_box) {
        m_text->setText(error ? m_slot->errorText() : QString());
        m_box->setVisible(error);
    }
    // The loading line needs a non-empty text as well as a running load.
    const bool loadingShown = loading && m_loading && !m_loading->text().isEmpty();
    if (m_loading)
        m_loading->setVisible(loadingShown);
    // The whole frame hides when neither part shows, so an idle box takes no space in the layout.
    setVisible(error || loadingShown);
}

} // namespace orvala
