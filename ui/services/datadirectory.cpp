/*
 * Picks the client's data folder from the command line, then the environment, then the platform's
 * per-user location.
 */
#include "ui/services/datadirectory.h"

#include <QDir>
#include <QStandardPaths>

namespace orvala {

QString dataDirectory(const QStringList &arguments)
{
    static const QString kOption = QStringLiteral("--data-dir");
    QString chosen;
    // The last --data-dir wins; a trailing --data-dir with no value is ignored, and an empty value
    // falls through to the next source.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == kOption && i + 1 < arguments.size())
            chosen = arguments.at(++i);
        else if (arg.startsWith(kOption + u'='))
            chosen = arg.mid(kOption.size() + 1);
    }
    if (chosen.isEmpty())
        chosen = qEnvironmentVariable("ORVALA_ERP_DATA_DIR");
    if (chosen.isEmpty())
        chosen = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::cleanPath(QDir(chosen).absolutePath());
}

} // namespace orvala
