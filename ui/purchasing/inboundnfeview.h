#pragma once

#include <QPointer>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
} // namespace orvala

namespace orvala::purchasing {

class InboundNfeDialog;

// "NF-e de Entrada": the documents delivered to the company, by kind,
// situation, issue dates and search, with the page's total; a clicked
// document opens its dialog.
class InboundNfeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit InboundNfeView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    InboundNfeDialog *dialog() const;

private:
    void openDocument(const QJsonValue &id);

    CommandCatalogue &m_catalogue;
    PagedList *m_list = nullptr;
    QPointer<InboundNfeDialog> m_dialog;
};

} // namespace orvala::purchasing
