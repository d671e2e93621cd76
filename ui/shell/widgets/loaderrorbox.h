#pragma once

// What a LoadSlot shows: the red box with the error and "Tentar novamente"
// (which sends the last request again) when the newest load failed, an
// optional "Carregando..." line while a load runs, and nothing otherwise.
// Children are named "loadErrorText", "loadRetry" and "loadLoading"; the
// box itself takes the name its owner gives it.

#include "ui/shell/widgets/loadslot.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvala {

class LoadErrorBox : public QFrame
{
    Q_OBJECT
public:
    LoadErrorBox(LoadSlot *slot, QWidget *parent = nullptr, const QString &objectName = QStringLiteral("loadError"));

    // A line shown while the slot loads (empty: nothing is shown).
    void setLoadingText(const QString &text);
    // Whether a failed call (as opposed to a refusal) is shown here; a
    // dashboard shows those once for the whole batch instead.
    void setShowsFailedCalls(bool shows);

    QString errorText() const;
    bool isShowingError() const;
    // "Tentar novamente" (made now if no error was shown yet).
    QPushButton *retryButton();

private:
    void update();
    void makeBox();

    QPointer<LoadSlot> m_slot;
    QVBoxLayout *m_layout = nullptr;
    QFrame *m_box = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_loading = nullptr;
    bool m_showsFailedCalls = true;
};

} // namespace orvala
