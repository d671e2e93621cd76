#pragma once

// Drives `orvala-cli --session` as a child process: command lines go to its
// standard input while it runs, its answers ({"linha":N,…}) are read from
// its standard output as they come, and its error output (the connection
// events, and the client log with --verbose) is kept for the test to search.

#include "core/session/wirecodec.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

#ifndef ORVALA_CLI_PATH
#error "ORVALA_CLI_PATH must name the orvala-cli executable"
#endif

namespace orvala::test {

class SessionCli
{
public:
    SessionCli() = default;
    SessionCli(const SessionCli &) = delete;
    SessionCli &operator=(const SessionCli &) = delete;
    ~SessionCli()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }

    // Starts the tool against the demo server on `port` in `locale` (a value
    // for LANG and LC_ALL), with `extraArgs` after the connection flags; the
    // database password goes in on the first line of its input.
    bool start(quint16 port, const QString &locale, const QStringList &extraArgs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.remove(QStringLiteral("LANGUAGE"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(ORVALA_CLI_PATH));
        m_process.setArguments(
            QStringList{QStringLiteral("--session"), QStringLiteral("--verbose"), QStringLiteral("--host"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port),
                        QStringLiteral("--database"), QStringLiteral("orvala_demo"), QStringLiteral("--user"),
                        QStringLiteral("orvala"), QStringLiteral("--password-stdin")}
            + extraArgs);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        m_process.write("orvala\n");
        return true;
    }

    // Sends one command line; its number, as the answer will name it.
    int send(const QString &command, const QJsonObject &params = {})
    {
        m_process.write(command.toUtf8() + ' ' + wire::toCompactJson(params) + '\n');
        m_process.waitForBytesWritten(5000);
        return ++m_sent;
    }

    // The answer to command `number`; an empty object when none came in time.
    QJsonObject answer(int number, int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_answers.contains(number) && clock.elapsed() < timeoutMs && readSome())
            ;
        return m_answers.value(number);
    }

    // Waits until the error output holds `text`.
    bool waitForError(const QString &text, int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_err.contains(text) && clock.elapsed() < timeoutMs && readSome())
            ;
        return m_err.contains(text);
    }
    // How often `text` appears in the error output so far.
    int countInError(const QString &text)
    {
        readSome();
        return static_cast<int>(m_err.count(text));
    }
    const QString &errorOutput() const { return m_err; }

    // Ends the input and waits for the tool to end; its exit code.
    int finish(int timeoutMs = 30000)
    {
        m_process.closeWriteChannel();
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
            readSome();
        readSome();
        return m_process.state() == QProcess::NotRunning ? m_process.exitCode() : -1;
    }

private:
    // Takes in what has come, waiting a little for more (the error output
    // does not end a wait for the standard output, so waits are short);
    // false once the tool has ended.
    bool readSome()
    {
        if (m_process.bytesAvailable() == 0)
            m_process.waitForReadyRead(20);
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        m_out += m_process.readAllStandardOutput();
        for (qsizetype nl = m_out.indexOf('\n'); nl >= 0; nl = m_out.indexOf('\n')) {
            QJsonValue line;
            if (wire::parseJson(m_out.left(nl), line))
                m_answers.insert(line.toObject().value(QStringLiteral("linha")).toInt(), line.toObject());
            m_out.remove(0, nl + 1);
        }
        return m_process.state() == QProcess::Running;
    }

    QProcess m_process;
    QByteArray m_out;
    QString m_err;
    QMap<int, QJsonObject> m_answers;
    int m_sent = 0;
};

} // namespace orvala::test
