#pragma once

// The rules of the connection profiles screen that need no widget: reading a
// typed port, checking a profile before it is saved or tested, and the texts
// built from a profile's name.

#include "ui/services/connectionprofile.h"

#include <QString>

namespace orvala::connections {

constexpr qint64 kDefaultPort = 9090;
constexpr qint64 kDefaultPortDB = 5432;
constexpr qint64 kMinPort = 1;
constexpr qint64 kMaxPort = 65535;

// The fiscal service's address when a profile gives none.
QString defaultFiscalUrl();

// The port the operator typed: a whole number as typed (even out of range,
// so that the check below can name it), `fallback` when the text is not a
// number at all.
qint64 portFromText(const QString &typed, qint64 fallback);
bool isValidPort(qint64 port);

// The first problem that stops saving or testing, in the order the operator
// fills the form; empty when the profile can be used.
QString validationError(const ConnectionProfile &profile);

// The address sent to the fiscal test: the form's, trimmed, or the default.
QString fiscalUrlForTest(const ConnectionProfile &profile);

QString savedMessage(const QString &nome);
// The store could not write the file: the profile name and the reason.
QString notSavedMessage(const QString &nome, const QString &reason);
QString defaultMessage(const QString &nome);
QString deleteQuestion(const QString &nome);

} // namespace orvala::connections
