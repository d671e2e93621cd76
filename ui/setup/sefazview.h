#pragma once

// "Verificar SEFAZ": asks the application server whether the tax
// authority's NF-e service of a state answers, and shows the status code
// and reason, or why the check failed (the 40-second limit included).

#include "ui/setup/servicecheck.h"
#include "ui/shell/frame/modulecontext.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace orvala {
class Callout;
}

namespace orvala::setup {

class SefazView : public QWidget
{
    Q_OBJECT
public:
    explicit SefazView(const ModuleContext &context, QWidget *parent = nullptr);

    // The 27 states in the order offered.
    static const QStringList &states();
    // The state chosen at the start: the company's, else "SP".
    static QString initialState(const QJsonValue &empresa);

    ServiceCheck &check() { return *m_check; }
    void verify();

private:
    void showOutcome(const ServiceCheckOutcome &outcome);

    ModuleContext m_context;
    ServiceCheck *m_check = nullptr;
    QString m_url; // the address sent with the running check
    QComboBox *m_uf = nullptr;
    QPushButton *m_verify = nullptr;
    Callout *m_result = nullptr;
    Callout *m_failure = nullptr;
};

} // namespace orvala::setup
