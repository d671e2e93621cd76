#pragma once

// A dialog that shows one record: a header with the record's title, a
// subtitle and a status badge; the record's load (with "Carregando..." and,
// when it fails, the error with "Tentar novamente"); sections of label/value
// pairs; an item table; and a footer of actions beside "Fechar". Actions stay
// disabled until the record is loaded, and while one runs (its button shows
// its busy text), so a double click never sends twice.

#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/tone.h"

#include <QDialog>

#include <utility>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QHBoxLayout;
class QTableView;
class QVBoxLayout;

namespace orvala {

class Badge;
class DetailSection;
class LoadErrorBox;

class DetailDialog : public QDialog
{
    Q_OBJECT
public:
    DetailDialog(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setSubtitle(const QString &subtitle);
    // The status badge (empty text hides it).
    void setStatus(const QString &text, Tone tone);
    QString statusText() const;

    // Loads the record; `apply` fills the dialog from a successful answer.
    void load(LoadSlot::Request request, LoadSlot::Apply apply);
    LoadSlot *slot() const { return m_slot; }
    bool isLoaded() const { return m_slot->loadedOnce(); }

    DetailSection *addSection(const QString &title, int columns = 2);
    // Any other content, in order with the sections.
    void addContent(QWidget *widget);
    // The item table over `model`, under its heading.
    QTableView *setItems(QAbstractItemModel *model, const QString &heading = {});
    QTableView *items() const { return m_items; }

    // A button in the footer, left of "Fechar".
    QPushButton *addAction(const QString &text, const QString &objectName, const QString &variant = {});
    QPushButton *closeButton() const { return m_close; }

    // Runs an action: `button` reads `busyText` and every action is disabled
    // until the answer, which `callback` gets once while the dialog lives.
    template <typename Callback>
    void run(QPushButton *button, CommandCatalogue::Reply reply, const QString &busyText, Callback &&callback)
    {
        setBusy(button, busyText);
        whenReady(this, std::move(reply),
                  [this, cb = std::forward<Callback>(callback)](const Result<QJsonValue> &r) mutable {
                      setBusy(nullptr, {});
                      cb(r);
                  });
    }
    bool isBusy() const { return m_busyButton != nullptr; }

    void reject() override;

private:
    void setBusy(QPushButton *button, const QString &busyText);
    void updateState();

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    Badge *m_status = nullptr;
    LoadSlot *m_slot = nullptr;
    LoadErrorBox *m_loadBox = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_body = nullptr;
    QLabel *m_itemsHeading = nullptr;
    QTableView *m_items = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QList<QPushButton *> m_actionButtons;
    QPushButton *m_close = nullptr;
    QPushButton *m_busyButton = nullptr;
    QString m_idleText;
};

} // namespace orvala
