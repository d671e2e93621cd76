#pragma once

// The command loop of `orvala-cli --session`: takes "COMMAND PARAMS-JSON"
// lines as they come, sends them through the session manager (the desktop
// client's own: heartbeat, reconnection chain, re-login, retry rule) with up
// to `parallel` in flight, and prints each answer as one JSON line when it
// arrives. An "auth.login" line logs in through the catalogue, so that the
// manager keeps the login for the automatic re-login.

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdio>

namespace orvala {

class CommandCatalogue;
class SessionManager;

class CliSession : public QObject
{
    Q_OBJECT
public:
    CliSession(SessionManager &session, CommandCatalogue &catalogue, int parallel, std::FILE *out,
               QObject *parent = nullptr);

    // One line of input (without its line break).
    void addLine(const QString &line);
    // Standard input has ended: `finished` follows the last answer.
    void endOfInput();

    // Whether every command got an answer from the server.
    bool allOk() const { return m_allOk; }

Q_SIGNALS:
    void finished();

private:
    struct Command
    {
        int number = 0;
        QString module;
        QString action;
        QString paramsText;
    };

    void pump();
    void start(const Command &command);
    void print(int number, bool ok, const QString &key, const QJsonValue &value);
    void checkDone();

    SessionManager &m_session;
    CommandCatalogue &m_catalogue;
    int m_parallel;
    std::FILE *m_out;
    QList<Command> m_queue;
    int m_lines = 0;
    int m_inFlight = 0;
    bool m_inputEnded = false;
    bool m_allOk = true;
    bool m_done = false;
};

} // namespace orvala
