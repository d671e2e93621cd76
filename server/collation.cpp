/*
 * Adds a pt-BR collation and a fold() SQL function to the SQLite connection behind a QSqlDatabase,
 * reaching the raw handle through the Qt driver. The collation owns a heap QCollator that SQLite
 * releases through destroy; compare reads both sides as UTF-16 because both registrations ask
 * SQLite for SQLITE_UTF16 text.
 */
#include "server/collation.h"

#include <QCollator>
#include <QSqlDriver>

#include <sqlite3.h>

namespace orvala::server {

namespace {

// SQLite hands UTF-16 in the machine's byte order, as QString keeps it.
int compare(void *collator, int leftBytes, const void *left, int rightBytes, const void *right)
{
    // SQLite passes lengths in bytes; halving gives UTF-16 code units.
    const QStringView a(static_cast<const char16_t *>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t *>(right), rightBytes / 2);
    return static_cast<QCollator *>(collator)->compare(a, b);
}

void destroy(void *collator)
{
    delete static_cast<QCollator *>(collator);
}

void fold(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // A NULL argument gives NULL, so fold(NULL) stays NULL rather than becoming an empty text.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *chars = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = foldText(QString(reinterpret_cast<const QChar *>(chars), bytes / 2));
    // SQLITE_TRANSIENT makes SQLite copy the text, since `folded` is destroyed on return.
    sqlite3_result_text16(context, folded.utf16(), static_cast<int>(folded.size() * 2), SQLITE_TRANSIENT);
}

sqlite3 *connectionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle is accepted only when its type name is "sqlite3*", so another driver's handle is
    // never cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

QString foldText(const QString &text)
{
    // Decomposing splits accented letters into base letter plus combining mark: "Ç" becomes "C"
    // and a cedilla, the cedilla is dropped and "c" kept.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toLower());
    }
    return out;
}

bool registerFoldFunction(const QSqlDatabase &db)
{
    sqlite3 *connection = connectionOf(db);
    return connection
           && sqlite3_create_function_v2(connection, "fold", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, &fold,
                                         nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

bool registerPtBrCollation(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return false;
    auto *collator = new QCollator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // SQLite calls `destroy` also when the registration fails.
    return sqlite3_create_collation_v2(connection, kPtBrCollation, SQLITE_UTF16, collator, compare, destroy)
           == SQLITE_OK;
}

} // namespace orvala::server
