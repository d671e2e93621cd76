#pragma once

#include <QPointer>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
} // namespace orvala

namespace orvala::purchasing {

class QuotationDialog;

// "Cotações": the company's quotations page by page, by status and search;
// a clicked quotation opens its comparison of offers.
class QuotationsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit QuotationsView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    QuotationDialog *dialog() const;

private:
    void openQuotation(const QJsonValue &id);

    CommandCatalogue &m_catalogue;
    PagedList *m_list = nullptr;
    QPointer<QuotationDialog> m_dialog;
};

} // namespace orvala::purchasing
