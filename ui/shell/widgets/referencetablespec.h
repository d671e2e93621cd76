#pragma once

// A code table (CFOP, CST, locations, movement types…), declared: its
// columns, the fields of its form, the commands that list, create, change
// and delete its rows, the field that identifies a row and the question asked
// before a row is deleted. ReferenceTable builds the screen from it.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/listspec.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace orvala {

// One field of the form: the record's key, its caption and its kind.
struct ReferenceField
{
    enum class Kind {
        Text,   // sent trimmed
        Number, // typed the pt-BR way; sent as a number, null when left blank
        Select, // one of `options`, sent as the option's value
        Check,  // sent as true or false
    };

    ReferenceField(QString key, QString label, Kind kind = Kind::Text, bool required = false)
        : key(std::move(key)), label(std::move(label)), kind(kind), required(required)
    {
    }
    static ReferenceField text(QString key, QString label, bool required = true, int maxLength = 0)
    {
        ReferenceField f(std::move(key), std::move(label), Kind::Text, required);
        f.maxLength = maxLength;
        return f;
    }
    // A number with up to `decimals` decimals (0: a whole number).
    static ReferenceField number(QString key, QString label, bool required = true, int decimals = 0)
    {
        ReferenceField f(std::move(key), std::move(label), Kind::Number, required);
        f.decimals = decimals;
        return f;
    }
    static ReferenceField select(QString key, QString label, QList<std::pair<QJsonValue, QString>> options)
    {
        ReferenceField f(std::move(key), std::move(label), Kind::Select, true);
        f.options = std::move(options);
        return f;
    }
    static ReferenceField check(QString key, QString label)
    {
        return ReferenceField(std::move(key), std::move(label), Kind::Check, false);
    }

    QString key;
    QString label;
    Kind kind = Kind::Text;
    // Text and Number: a blank field is refused at the field.
    bool required = false;
    QString placeholder;
    int maxLength = 0;                             // Text: 0 for no limit
    int decimals = 0;                              // Number
    QList<std::pair<QJsonValue, QString>> options; // Select: value, label
    // Shown but not changed when editing (a code that is also the row's key).
    bool fixedOnEdit = false;
    // Number: 0 is refused like a blank.
    bool nonZero = false;
    // Value of a new record.
    QJsonValue defaultValue;
};

struct ReferenceTableSpec
{
    using Reply = CommandCatalogue::Reply;
    // The form's values, keyed by ReferenceField::key.
    using Create = std::function<Reply(CommandCatalogue &, const QJsonObject &values)>;
    // The row's id (data.{idField}) and the form's values.
    using Edit = std::function<Reply(CommandCatalogue &, const QJsonValue &id, const QJsonObject &values)>;
    using Remove = std::function<Reply(CommandCatalogue &, const QJsonValue &id)>;

    QString title;         // "CFOP"
    QString noneText;      // heading when there are no rows: "Nenhum CFOP"
    QString emptyText;     // table after an empty answer: "Nenhum CFOP cadastrado"
    QString errorFallback; // a refused list without message: "Erro ao carregar CFOP"

    QList<JsonColumn> columns; // the actions column is added after them
    QList<ReferenceField> fields;

    ListSpec::Fetch list;
    ListSpec::Search search = ListSpec::Search::None;
    bool searchOnKeystroke = false;
    QString searchPlaceholder{};
    // Rows kept for the search text (see ListSpec::clientFilter).
    std::function<bool(const QJsonObject &row, const QString &search)> clientFilter{};
    Create create;
    Edit edit;
    Remove remove;
    QString idField = QStringLiteral("id");
    QString rowsField = QStringLiteral("items");
    // The question before a row is deleted: "Excluir o CFOP "5102"?".
    std::function<QString(const QJsonObject &row)> confirmation;

    QString newText = QStringLiteral("Novo");
    QString createTitle = QStringLiteral("Novo registro");
    QString editTitle = QStringLiteral("Editar registro");
    QString savedText = QStringLiteral("Registro salvo");
    // After a change of an existing row (empty: savedText).
    QString updatedText{};
    // When set, a form refused at its fields also says this in its error
    // line and as an error toast ("Preencha código e nome").
    QString requiredText{};
    QString deletedText = QStringLiteral("Registro excluído");
    QString saveFallback = QStringLiteral("Não foi possível salvar o registro.");
    QString deleteFallback = QStringLiteral("Não foi possível excluir o registro.");
};

} // namespace orvala
