#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QJsonArray>
#include <QJsonObject>

class QLineEdit;
class QPushButton;

namespace orvala {
class LookupSelect;
} // namespace orvala

namespace orvala::inventory {

// "Novo Documento": entry or exit, the location, an optional number and
// history. Sends nothing without a location.
class NewDocumentDialog : public FormDialog
{
    Q_OBJECT
public:
    NewDocumentDialog(CommandCatalogue &catalogue, const QJsonArray &locations, QWidget *parent = nullptr);

    QJsonObject params() const;
    QPushButton *entryButton() const { return m_entryButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    LookupSelect *locationSelect() const { return m_location; }
    QLineEdit *numberEdit() const { return m_number; }

Q_SIGNALS:
    void created();
    // The refusal shown in the dialog, for the view's error line too.
    void refused(const QString &error);
    void busyChanged(bool busy);

private:
    void create();
    void setEntry(bool entry);

    CommandCatalogue &m_catalogue;
    bool m_entry = true;
    QPushButton *m_entryButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    LookupSelect *m_location = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_history = nullptr;
};

} // namespace orvala::inventory
