// The books on the demo server over loopback, set against the auth.ping
// round trip measured in the same run: a page of 50 titles with a search
// (previsao.listar) and one settlement over 50 titles (previsao.baixar).
// Each settlement gets 50 fresh titles first (previsao.novo, 50
// instalments), outside the timed part.

#include "tests/core/scriptedserver.h"
#include "tests/e2e/demoserverprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace orvala;

namespace {

// Each perCall loop keeps calling until about 2000 ms have passed; the check comes before each
// call, so the last call can end past that mark.
constexpr double kSeconds = 2.0;
// The settlement mean divides the summed time by this count, e.g. 20 settlements totalling
// 40,000,000 ns give 40,000,000 / 1000 / 20 = 2000 us each.
constexpr int kSettlements = 20;

// One blocking line client, logged in as admin in company 1.
class Client
{
public:
    // Connects to the loopback port, then logs in twice: "auth" returns a token that call() then
    // sends with "auth.login", and the token in that answer replaces it; false if the connect
    // fails or the final token is empty.
    bool open(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            return false;
        // From here on, every write and line read of this client goes through this connection.
        m_conn = std::make_unique<test::ScriptedConnection>(fd);
        const QJsonObject db =
            call(QStringLiteral("auth"), {{"database", "orvala_demo"}, {"password", "orvala"}, {"username", "orvala"}});
        // The first token must be stored before the next call, since call() always puts m_token
        // into the request.
        m_token = db.value("data").toObject().value("token").toString();
        const QJsonObject login =
            call(QStringLiteral("auth.login"), {{"empresa_cod", 1}, {"login", "admin"}, {"senha", "admin"}});
        m_token = login.value("data").toObject().value("token").toString();
        return !m_token.isEmpty();
    }

    // Sends one compact JSON line of command, data and the current token, then blocks for one
    // answer line; m_conn must be set by a successful open() first.
    QJsonObject call(const QString &command, const QJsonObject &data)
    {
        const QJsonObject request{{"command", command}, {"data", data}, {"token", m_token}};
        m_conn->write(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString() + "\n");
        std::string line;
        // On a failed read an empty object comes back, which ok() rejects and whose value chains
        // give empty arrays and strings.
        if (!m_conn->readLine(line))
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    }

private:
    std::unique_ptr<test::ScriptedConnection> m_conn;
    QString m_token;
};

// Only a status of exactly "ok" passes; an absent status reads as an empty string.
bool ok(const QJsonObject &answer)
{
    return answer.value("status").toString() == u"ok";
}

// Microseconds per call of `run` over about kSeconds.
template <typename F>
double perCall(F run)
{
    QElapsedTimer t;
    t.start();
    qint64 n = 0;
    while (t.elapsed() < kSeconds * 1000) {
        // A single failing call makes the whole figure -1.
        if (!run())
            return -1;
        ++n;
    }
    // Mean microseconds per call, e.g. 2.0e9 ns over 40,000 calls gives 2.0e9 / 1000 / 40,000 = 50
    // us.
    return static_cast<double>(t.nsecsElapsed()) / 1000.0 / static_cast<double>(n);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::DemoServerProcess process;
    QString error;
    if (!process.start({}, &error)) {
        std::fprintf(stderr, "demo server: %s\n", qPrintable(error));
        return 1;
    }
    Client c;
    if (!c.open(process.port())) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    // The first account, history, payment form and customer supply the ids for creating titles;
    // accounts and forms are read by "id", histories and customers by "cod".
    const QJsonArray accounts = c.call("cntfin.listar", {}).value("data").toObject().value("items").toArray();
    const QJsonArray histories = c.call("histpad.listar", {}).value("data").toObject().value("items").toArray();
    const QJsonArray forms = c.call("pdv.listarFormasPgto", {}).value("data").toObject().value("formas").toArray();
    const QJsonArray customers =
        c.call("cliente.listar", {{"limite", 1}, {"offset", 0}}).value("data").toObject().value("items").toArray();
    // Every title created below needs all four, so any empty lookup ends the run.
    if (accounts.isEmpty() || histories.isEmpty() || forms.isEmpty() || customers.isEmpty()) {
        std::fprintf(stderr, "lookups missing\n");
        return 1;
    }
    const QJsonValue account = accounts.first().toObject().value("id");
    const QJsonValue history = histories.first().toObject().value("cod");
    const QJsonValue form = forms.first().toObject().value("id");
    const QJsonValue customer = customers.first().toObject().value("cod");

    // The ping baseline goes over the same connection and session as the figures it is set
    // against.
    const double ping = perCall([&] { return ok(c.call("auth.ping", {})); });
    const double list = perCall([&] {
        return ok(c.call("previsao.listar", {{"tiplnc", "C"}, {"busca", "Contrato"}, {"pagina", 2}, {"limite", 50}}));
    });

    // Settlements of 50 fresh titles each; only the settlement is timed.
    qint64 settleNs = 0;
    for (int i = 0; i < kSettlements; ++i) {
        // Creation is not timed; ndoc differs by iteration ("BENCH0", "BENCH1", ...).
        const QJsonObject created = c.call("previsao.novo", {{"tiplnc", "C"},
                                                             {"tipfav", "C"},
                                                             {"idfav", customer},
                                                             {"idhistp", history},
                                                             {"idtipdoc", form},
                                                             {"idcnt", account},
                                                             {"dtaemiss", "2026-01-01"},
                                                             {"dtavnc", "2026-01-31"},
                                                             {"vlr", 10.0},
                                                             {"parcelas", 50},
                                                             {"ndoc", QStringLiteral("BENCH%1").arg(i)}});
        const QJsonArray ids = created.value("data").toObject().value("ids").toArray();
        // Exactly 50 ids are required, one per instalment asked for in "parcelas".
        if (!ok(created) || ids.size() != 50) {
            std::fprintf(stderr, "previsao.novo: %s\n", qPrintable(created.value("message").toString()));
            return 1;
        }
        QStringList joined;
        // The ids become one comma-separated string, e.g. "101,102,...,150".
        for (const QJsonValue &id : ids)
            joined << QString::number(id.toInteger());
        // The one posting is 500.0, which is 50 times the 10.0 given at creation.
        const QJsonObject request{{"ids", joined.join(u',')},
                                  {"dtabaixa", "2026-02-01"},
                                  {"lancamentos", QJsonArray{QJsonObject{{"tiplnc", "C"},
                                                                         {"idcnt", account},
                                                                         {"idhistp", history},
                                                                         {"idtipdoc", form},
                                                                         {"dtalnc", "2026-02-01"},
                                                                         {"vlr", 500.0}}}}};
        // Only the previsao.baixar round trip falls inside this timer.
        QElapsedTimer t;
        t.start();
        const QJsonObject settled = c.call("previsao.baixar", request);
        settleNs += t.nsecsElapsed();
        if (!ok(settled)) {
            std::fprintf(stderr, "previsao.baixar: %s\n", qPrintable(settled.value("message").toString()));
            return 1;
        }
    }
    const double settle = static_cast<double>(settleNs) / 1000.0 / kSettlements;

    std::printf("baseline auth.ping round trip:                 %9.1f us\n", ping);
    // A ratio of 3.0 means the command took three ping round trips.
    std::printf("previsao.listar (page 2 of 50, busca):         %9.1f us  = %6.1f x ping\n", list, list / ping);
    std::printf("previsao.baixar (50 titles, 1 posting):        %9.1f us  = %6.1f x ping\n", settle, settle / ping);
    return 0;
}
