#pragma once

// Starts orvala-demo-server as a child process on a free loopback port with
// a database in a temporary folder, and stops it by its process id. The
// server is asked for port 0 and reports the port it got on its first line
// of output, so two test runs never race for a port.
// A start without a data file begins from a copy of the one seeded for the
// same server, day and arguments (tests/support/seedcache.h).

#include "tests/support/seedcache.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>

#ifndef ORVALA_DEMO_SERVER_PATH
#error "ORVALA_DEMO_SERVER_PATH must name the orvala-demo-server executable"
#endif

namespace orvala::test {

class DemoServerProcess
{
public:
    DemoServerProcess() = default;
    DemoServerProcess(const DemoServerProcess &) = delete;
    DemoServerProcess &operator=(const DemoServerProcess &) = delete;
    ~DemoServerProcess() { stop(); }

    // Starts the server with `extraArgs` besides --listen and --data; false
    // with `error` set when it did not come up. `port` 0 takes a free port;
    // another port (the one of an earlier run, say) is asked for as is.
    bool start(const QStringList &extraArgs = {}, QString *error = nullptr, int timeoutMs = 60000, quint16 port = 0)
    {
        if (!QFile::exists(dataFile())) {
            const QString seeded = seededTemplate(extraArgs, timeoutMs);
            if (!seeded.isEmpty())
                QFile::copy(seeded, dataFile());
        }
        QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--data"),
                         dataFile()};
        args += extraArgs;
        m_process.setProgram(QStringLiteral(ORVALA_DEMO_SERVER_PATH));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(timeoutMs))
            return fail(error, QStringLiteral("não iniciou: ") + m_process.errorString());
        static const QRegularExpression listening(QStringLiteral("escutando em 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray out;
        while (!out.contains('\n')) {
            if (!m_process.waitForReadyRead(timeoutMs))
                return fail(error,
                            QStringLiteral("sem resposta: ") + QString::fromUtf8(m_process.readAllStandardError()));
            out += m_process.readAllStandardOutput();
        }
        const auto match = listening.match(QString::fromUtf8(out));
        if (!match.hasMatch())
            return fail(error, QStringLiteral("saída inesperada: ") + QString::fromUtf8(out));
        m_port = static_cast<quint16>(match.captured(1).toUInt());
        return true;
    }

    // SIGTERM to the process id, then SIGKILL if it does not end.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        const qint64 pid = m_process.processId();
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        if (!m_process.waitForFinished(10000) && pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }

    // SIGKILL to the process id: the server dies without closing anything
    // itself, as in a crash. The data file stays for a later start().
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        const qint64 pid = m_process.processId();
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        m_process.waitForFinished(10000);
    }

    // The next start() runs the server with at most `files` open files.
    void setOpenFileLimit(int files)
    {
        m_process.setChildProcessModifier([files] {
            rlimit limit{static_cast<rlim_t>(files), static_cast<rlim_t>(files)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    quint16 port() const { return m_port; }
    QString dataFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("demo.sqlite")); }
    QByteArray standardError() { return m_process.readAllStandardError(); }

private:
    // Seeds a database at `file` with the server and `seedArgs`, stopping it
    // once it listens.
    static bool seedWithServer(const QStringList &seedArgs, const QString &file, int timeoutMs)
    {
        QProcess process;
        process.setProgram(QStringLiteral(ORVALA_DEMO_SERVER_PATH));
        process.setArguments(
            QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"), file}
            + seedArgs);
        process.start();
        bool listening = process.waitForStarted(timeoutMs);
        while (listening && !process.canReadLine())
            listening = process.waitForReadyRead(timeoutMs);
        if (process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(timeoutMs))
            process.kill();
        process.waitForFinished(5000);
        return listening && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // The seeded data file for a server started with `extraArgs` today.
    static QString seededTemplate(const QStringList &extraArgs, int timeoutMs)
    {
        QStringList seedArgs = extraArgs;
        seedArgs.removeAll(QStringLiteral("--fault")); // changes no data
        const QByteArray key =
            seedKeyOf(QStringLiteral(ORVALA_DEMO_SERVER_PATH),
                      QDate::currentDate().toString(Qt::ISODate).toUtf8() + '\0' + seedArgs.join(QChar(0)).toUtf8());
        return cachedSeed(key, [&](const QString &file) { return seedWithServer(seedArgs, file, timeoutMs); });
    }

    bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        stop();
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace orvala::test
