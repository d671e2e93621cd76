#pragma once

#include "ui/shell/widgets/detaildialog.h"

#include <QJsonObject>

class QPlainTextEdit;
class QPushButton;

namespace orvala {
class LazyTabs;
}

namespace orvala::purchasing {

// One inbound document: "Detalhe" (its data, key, event and XML) and
// "Manifestações" (those sent for its key, asked when the tab is opened and
// again while none came back). Loaded each time it opens.
class InboundNfeDialog : public DetailDialog
{
    Q_OBJECT
public:
    enum Tab { Detalhe, Manifestacoes };

    InboundNfeDialog(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent = nullptr);

    LazyTabs *tabs() const { return m_tabs; }
    QPushButton *xmlToggle() const { return m_xmlToggle; }
    QPlainTextEdit *xmlView() const { return m_xml; }

private:
    void fill(const QJsonObject &document);
    void fillDetail(QWidget *page, const QJsonObject &document);
    void fillManifestations(QWidget *page, const QJsonArray &rows);

    CommandCatalogue &m_catalogue;
    LazyTabs *m_tabs = nullptr;
    QPushButton *m_xmlToggle = nullptr;
    QPlainTextEdit *m_xml = nullptr;
    bool m_noManifestations = false;
};

} // namespace orvala::purchasing
