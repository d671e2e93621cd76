#pragma once

#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace orvala {
class CommandCatalogue;
class LoadSlot;
class PagedList;
class StatCard;
class ToastHost;
} // namespace orvala

namespace orvala::sales {

// "Grupos no PDV": every product group with whether the point of sale shows
// it, switched one by one; the filter narrows the rows on screen only.
class PdvGroupsView : public QWidget
{
    Q_OBJECT
public:
    PdvGroupsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    void reload();
    // Switches the group `cod` to the opposite of its flag (as its button does).
    void toggle(int cod);

    PagedList *list() const { return m_list; }
    const QJsonArray &groups() const { return m_groups; }
    bool isSwitching(int cod) const { return m_switching.contains(cod); }

    static QString loadErrorText(const QString &error);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void setFlag(int cod, bool visible);

    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    LoadSlot *m_load = nullptr;
    PagedList *m_list = nullptr;
    QLineEdit *m_filter = nullptr;
    StatCard *m_total = nullptr;
    StatCard *m_visible = nullptr;
    StatCard *m_hidden = nullptr;
    QJsonArray m_groups;
    QSet<int> m_switching; // groups whose switch is running
    bool m_shownOnce = false;
};

} // namespace orvala::sales
