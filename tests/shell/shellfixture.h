/*
 * Wires the shell's services around a fake bridge whose onSend looks up a per-command handler in
 * answers and falls back to an "ok" envelope. A view built from context() therefore talks to
 * handlers that a test installs with answer or answerRaw. Members are declared in dependency
 * order, since C++ constructs them in that order: dir before the store file inside it, bridge and
 * log before session, and session before catalogue.
 */
#pragma once

// The shell's services over a scripted bridge, for view tests: every command
// a view sends is recorded by the fake bridge and answered by the test.

#include "tests/services/fakebridge.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/shellcontext.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/toasthost.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <map>

namespace orvala::test {

struct ShellFixture
{
    ShellFixture()
    {
        host.resize(1280, 800);
        toasts = new ToastHost(&host);
        // The lambda captures this and reads answers on each call, so handlers added after
        // construction still take effect; an unknown command gets an "ok" envelope with no data.
        bridge.onSend = [this](const BridgeCall &call) {
            const auto it = answers.find(call.command);
            if (it != answers.end())
                return it->second(call);
            return Result<QJsonValue>::success(envelope(QStringLiteral("ok")));
        };
    }

    ShellContext context() { return {bridge, log, session, catalogue, store, themes, toasts}; }

    // Answers `command` with an "ok" envelope carrying `data`.
    void answer(const QString &command, const QJsonValue &data)
    {
        // Replaces any earlier handler for the same command; data is captured by value into the
        // handler.
        answers[command] = [data](const BridgeCall &) {
            return Result<QJsonValue>::success(envelope(QStringLiteral("ok"), data));
        };
    }
    // Unlike answer, passes `whole` back as the entire reply with no envelope around it.
    void answerRaw(const QString &command, const QJsonValue &whole)
    {
        answers[command] = [whole](const BridgeCall &) { return Result<QJsonValue>::success(whole); };
    }

    // Parses the call's JSON parameter text; text that is not a JSON object yields an empty
    // object.
    static QJsonObject params(const BridgeCall &call) { return QJsonDocument::fromJson(call.params.toUtf8()).object(); }

    // Only the name and the password vary; the server, port, database and user are fixed.
    ConnectionProfile profile(const QString &nome, const QString &senha = QStringLiteral("segredo"))
    {
        ConnectionProfile p;
        p.nome = nome;
        p.servidor = QStringLiteral("srv.local");
        p.porta = 9090;
        p.database = QStringLiteral("orvala_demo");
        p.usuario = QStringLiteral("orvala");
        p.senha = senha;
        return p;
    }

    QTemporaryDir dir;
    FakeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
    MemorySecretStore secrets;
    AppStore store{secrets, dir.filePath(QStringLiteral("store.json"))};
    theme::ThemeManager themes;
    QWidget host;
    ToastHost *toasts = nullptr;
    std::map<QString, std::function<Result<QJsonValue>(const BridgeCall &)>> answers;
};

} // namespace orvala::test
