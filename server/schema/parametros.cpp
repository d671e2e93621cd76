// The sales parameters of each company.

#include "server/parametrosvenda.h"
#include "server/schemapart.h"

namespace orvala::server {

namespace {

using namespace parametrosvenda;

// Builds the parametros_venda table from the field list kFields, with one column per field whose
// type follows its kind, and seeds one row for each of three companies. createTable is called
// while kPart is initialised, and seed walks the same kFields in the same order, so the columns
// and values it builds always line up. For each company, fields named in CompanyParams take that
// company's value. A Boolean field is 1 only when it is in the company's on list. A Text field
// gets an empty string, and every other field gets its fallback.
QString createTable()
{
    QString sql =
        QStringLiteral("CREATE TABLE parametros_venda (empresa_cod INTEGER PRIMARY KEY REFERENCES empresa(cod)");
    for (const Field &f : kFields) {
        // Any kind other than Text or Real, Boolean included, becomes an INTEGER column with
        // default 0.
        const char *type = f.kind == Kind::Text   ? "TEXT NOT NULL DEFAULT ''"
                           : f.kind == Kind::Real ? "REAL NOT NULL DEFAULT 0"
                                                  : "INTEGER NOT NULL DEFAULT 0";
        sql += QStringLiteral(", %1 %2").arg(QString::fromLatin1(f.name), QString::fromLatin1(type));
    }
    // Closes the column list that was opened after the empresa_cod key.
    return sql + u')';
}

// Values that differ from one company to the next; every other field keeps
// its fallback.
struct CompanyParams
{
    // Written as empresa_cod, the primary key, so each company can have at most one row.
    int empresa;
    double dscmax;
    int casasdecimais;
    int viasn;
    int bxstq;
    double dscpdv;
    const char *frazeorc;
    QStringList on; // switches turned on
};

bool seed(SeedContext &s)
{
    const CompanyParams companies[] = {
        {1,
         10,
         2,
         1,
         1,
         5,
         "Orçamento válido por 7 dias. Preços sujeitos a alteração sem aviso prévio.",
         {QStringLiteral("arredondar"), QStringLiteral("mprdoc"), QStringLiteral("trvvlrunitmenor"),
          QStringLiteral("ctrldscvnd"), QStringLiteral("pdvhbdesconto"), QStringLiteral("mprcupomautopdv")}},
        {2,
         5,
         3,
         2,
         2,
         3,
         "Mercadoria sujeita à disponibilidade de estoque. Frete por conta do cliente.",
         {QStringLiteral("trvtbpreco"), QStringLiteral("trvvlrunit"), QStringLiteral("nfevndabr"),
          QStringLiteral("pdvhbfaturar"), QStringLiteral("undpdv")}},
        {3,
         15,
         2,
         1,
         1,
         10,
         "Orçamento válido por 15 dias. Entrega em até 5 dias úteis.",
         {QStringLiteral("arredondar"), QStringLiteral("metragem"), QStringLiteral("undpdv"),
          QStringLiteral("prvmprautopdv")}},
    };
    for (const CompanyParams &c : companies) {
        QStringList columns{QStringLiteral("empresa_cod")};
        QVariantList values{c.empresa};
        for (const Field &f : kFields) {
            const QString name = QString::fromLatin1(f.name);
            QVariant v;
            // These six names are matched before the kind is checked, so they override whatever
            // kind the field has; a name that kFields lacks simply never receives its value.
            if (name == u"dscmax")
                v = c.dscmax;
            else if (name == u"casasdecimais")
                v = c.casasdecimais;
            else if (name == u"viasn")
                v = c.viasn;
            else if (name == u"bxstq")
                v = c.bxstq;
            else if (name == u"dscpdv")
                v = c.dscpdv;
            else if (name == u"frazeorc")
                v = QString::fromUtf8(c.frazeorc);
            else if (f.kind == Kind::Boolean)
                v = c.on.contains(name) ? 1 : 0;
            else if (f.kind == Kind::Text)
                v = QStringLiteral(""); // empty, not NULL
            else
                v = f.fallback;
            columns << name;
            values << v;
        }
        // One placeholder for each column, so empresa_cod plus N fields gives N + 1 marks.
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // Column names come from kFields and the values are bound, so every company's row has the
        // same shape.
        if (!s.exec(QStringLiteral("INSERT INTO parametros_venda (%1) VALUES (%2)")
                        .arg(columns.join(u','), marks.join(u',')),
                    values))
            return false;
    }
    return true;
}

const SchemaPart kPart{"parametros", 10, {{createTable()}}, &seed};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
