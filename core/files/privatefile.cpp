#include "core/files/privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvala::privatefile {

namespace {

#ifndef Q_OS_WIN
constexpr QFileDevice::Permissions kFolderMode = kFileMode | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Restricts an open file that others may reach. A failure leaves the file as
// it was: the data is still written, never lost.
void restrict(QFileDevice &file)
{
    if (file.permissions() & kOthers)
        file.setPermissions(kFileMode);
}
#endif

} // namespace

bool makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
#ifdef Q_OS_WIN
    return QDir().mkpath(clean);
#else
    if (!QFileInfo::exists(clean)) {
        const QString parent = QFileInfo(clean).absolutePath();
        if (!QDir().mkpath(parent))
            return false;
        // Created private; a folder made meanwhile by another process is
        // checked below like any existing one.
        QDir().mkdir(clean, kFolderMode);
    }
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(clean).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Only a folder of this user that nobody else shares (no sticky bit as
    // /tmp has) is restricted.
    const bool ours = info.st_uid == ::geteuid() && (info.st_mode & S_ISVTX) == 0;
    if (ours && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(QFile::encodeName(clean).constData(), S_IRWXU);
    return true;
#endif
}

bool open(QFile &file, QIODevice::OpenMode mode)
{
#ifdef Q_OS_WIN
    return file.open(mode);
#else
    if (!file.open(mode, kFileMode))
        return false;
    restrict(file);
    return true;
#endif
}

bool open(QSaveFile &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        return false;
#ifndef Q_OS_WIN
    // The temporary file takes the old file's permissions (or the umask's);
    // it is restricted before anything is written into it.
    file.setPermissions(kFileMode);
#endif
    return true;
}

} // namespace orvala::privatefile
