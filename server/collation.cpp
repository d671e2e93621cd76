#include "server/collation.h"

#include <QCollator>
#include <QSqlDriver>

#include <sqlite3.h>

namespace orvala::server {

namespace {

// SQLite hands UTF-16 in the machine's byte order, as QString keeps it.
int compare(void *collator, int leftBytes, const void *left, int rightBytes, const void *right)
{
    const QStringView a(static_cast<const char16_t *>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t *>(right), rightBytes / 2);
    return static_cast<QCollator *>(collator)->compare(a, b);
}

void destroy(void *collator)
{
    delete static_cast<QCollator *>(collator);
}

} // namespace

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
