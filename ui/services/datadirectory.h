#pragma once

#include <QString>
#include <QStringList>

namespace orvala {

// The folder for everything the client writes (the store, the native log):
// `--data-dir DIR` (or `--data-dir=DIR`) among `arguments`, else the
// environment variable ORVALA_ERP_DATA_DIR, else the per-user application
// data folder. Returned as an absolute path; the folder is not created.
QString dataDirectory(const QStringList &arguments);

} // namespace orvala
