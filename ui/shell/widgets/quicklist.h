#pragma once

// A small look-up list kept beside the field that picks from it (units,
// categories, manufacturers…), declared: its title and the commands that
// list, add and delete its names. It shows the names, each with a delete
// icon (after "Excluir este item?"; the row shows the busy mark while its
// request runs), or "Nenhum item"; an entry "Novo {title in lower case}…"
// with "Adicionar" (also Enter; off while adding or while the entry is
// blank); and a close button. Adding sends the trimmed name, clears the
// entry and reloads; a refusal or a failed load shows its text in the red
// line and keeps the entry.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/loadslot.h"

#include <QFrame>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvala {

class JsonTableModel;
class ListDelegate;

struct QuickListSpec
{
    using Reply = CommandCatalogue::Reply;

    QString title; // "Unidades"
    std::function<Reply(CommandCatalogue &)> list;
    std::function<Reply(CommandCatalogue &, const QString &nome)> create;
    std::function<Reply(CommandCatalogue &, const QJsonValue &key)> remove;
    QString rowsField = QStringLiteral("items");
    QString keyField = QStringLiteral("cod");
    QString nameField = QStringLiteral("nome");
};

class QuickList : public QFrame
{
    Q_OBJECT
public:
    QuickList(CommandCatalogue &catalogue, QuickListSpec spec, QWidget *parent = nullptr);

    const QuickListSpec &spec() const { return m_spec; }
    void reload();
    const QJsonArray &items() const { return m_items; }
    QString errorText() const;
    bool isAdding() const { return m_adding; }
    // Adds the entry's name (as "Adicionar" does).
    void add();
    // Deletes the item with `key`, after the question.
    void removeItem(const QJsonValue &key);

    QLineEdit *entry() const { return m_entry; }
    QPushButton *addButton() const { return m_add; }
    QTableView *table() const { return m_table; }

Q_SIGNALS:
    // The names were loaded again (the field's choices follow them).
    void itemsChanged(const QJsonArray &items);
    void closeRequested();

private:
    void refresh();
    void setError(const QString &text);

    CommandCatalogue &m_catalogue;
    QuickListSpec m_spec;
    LoadSlot *m_load = nullptr;
    JsonTableModel *m_model = nullptr;
    ListDelegate *m_delegate = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_error = nullptr;
    QLineEdit *m_entry = nullptr;
    QPushButton *m_add = nullptr;
    QJsonArray m_items;
    QSet<QString> m_removing;
    QString m_actionError;
    bool m_adding = false;
};

} // namespace orvala
