#pragma once

// The client's own files (the store, the native log, a saved copy of the
// log) hold passwords' metadata, server answers with customers' CPF numbers
// and phones: they are made readable and writable by their owner only.
//
// POSIX: files 0600, the data folder 0700. Windows: the files live in the
// per-user profile folder (AppData), whose inherited access list already
// admits only the owner, SYSTEM and the administrators; nothing is changed
// there (Qt's permission bits only toggle the read-only attribute).

#include <QFileDevice>
#include <QString>

class QFile;
class QSaveFile;

namespace orvala::privatefile {

// What a private file allows: reading and writing by its owner.
inline constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the folder (and its parents) when missing, the folder itself for
// its owner only; an existing folder of the current user that others can
// enter is restricted too (never a shared one such as /tmp). False when the
// folder does not exist afterwards.
bool makeFolder(const QString &path);

// Opens `file` with `mode`; a file created here is private from its first
// byte, and an existing one that others can read is restricted first.
bool open(QFile &file, QIODevice::OpenMode mode);
// The same for an atomic write: the temporary file, and so the file that
// replaces the old one at commit, is private.
bool open(QSaveFile &file, QIODevice::OpenMode mode);

} // namespace orvala::privatefile
