#pragma once

// A test against the real demo server: the server started on its own port,
// the client's service stack over the native bridge, logged in as the
// administrator of company 1.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/support/spin.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <gtest/gtest.h>

namespace orvala::test {

class LoggedInSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start({}, &error)) << error.toStdString();
        const Result<QString> connected =
            await(session.connectWithAuth(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("orvala_demo"),
                                          QStringLiteral("orvala"), QStringLiteral("orvala")));
        ASSERT_TRUE(connected.ok) << qPrintable(connected.error);
        const Result<QJsonValue> login =
            await(catalogue.login(QStringLiteral("admin"), QStringLiteral("admin"), QJsonValue(1)));
        ASSERT_TRUE(login.ok) << qPrintable(login.error);
        const QString token = login.value.toObject().value(u"data").toObject().value(u"token").toString();
        ASSERT_FALSE(token.isEmpty());
        session.setToken(token);
    }

    // The answer of a command sent straight through the catalogue.
    QJsonObject command(CommandCatalogue::Reply reply)
    {
        const Result<QJsonValue> r = await(std::move(reply));
        EXPECT_TRUE(r.ok) << qPrintable(r.error);
        return r.value.toObject();
    }

    DemoServerProcess server;
    NativeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
};

} // namespace orvala::test
