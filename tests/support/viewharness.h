#pragma once

// A view's whole service stack over the scripted bridge: the catalogue over
// a connected session manager over FakeBridge, with every send held until
// the test answers it (in any order, or never).

#include "tests/services/fakebridge.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QMessageBox>
#include <QWidget>

namespace orvala::test {

inline const QString kFailure = QStringLiteral("Falha inesperada no servidor");

// Lets the answers in flight arrive and objects closed with deleteLater go.
// An answer crosses a few watchers, one event loop pass each, so the loop
// runs a number of passes whatever the time a slow first paint takes.
inline void settle(int ms = 20)
{
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    spinFor(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ViewHarness
{
public:
    ViewHarness()
    {
        await(session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"), QStringLiteral("u"),
                                      QStringLiteral("p")));
        bridge.calls.clear();
        bridge.deferSends = true;
    }

    // Sends made so far (all commands, or one), oldest first.
    QList<BridgeCall> sends(const QString &command = {}) const
    {
        return bridge.callsOf(QStringLiteral("send"), command);
    }
    int count(const QString &command) const { return bridge.count(QStringLiteral("send"), command); }
    QJsonObject params(int index) const { return QJsonDocument::fromJson(sends().at(index).params.toUtf8()).object(); }
    // Index (among all sends) of the n-th send of `command` (-1: the last).
    int indexOf(const QString &command, int nth = -1) const
    {
        QList<int> found;
        const QList<BridgeCall> all = sends();
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).command == command)
                found.append(i);
        }
        if (found.isEmpty())
            return -1;
        return nth < 0 ? found.last() : (nth < found.size() ? found.at(nth) : -1);
    }
    QJsonObject lastParams(const QString &command) const
    {
        const int i = indexOf(command);
        return i < 0 ? QJsonObject() : params(i);
    }

    void answer(int index, const Result<QJsonValue> &result)
    {
        fulfil(bridge.pending.at(index), result);
        settle();
    }
    void ok(int index, const QJsonObject &data = {})
    {
        answer(index, Result<QJsonValue>::success(envelope(QStringLiteral("ok"), data)));
    }
    void refuse(int index, const QString &message, const QJsonObject &data = {})
    {
        answer(index, Result<QJsonValue>::success(envelope(QStringLiteral("error"), data, message)));
    }
    void fail(int index) { answer(index, Result<QJsonValue>::failure(kFailure)); }
    // Answers the last send of `command`.
    void okLast(const QString &command, const QJsonObject &data = {}) { ok(indexOf(command), data); }

    FakeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
};

// The open yes/no question under `parent`, answered.
inline bool answerConfirmation(QWidget *parent, bool yes, QString *text = nullptr)
{
    spinFor(10);
    auto *box = parent->findChild<QMessageBox *>(QStringLiteral("confirmDialog"));
    if (!box)
        return false;
    if (text)
        *text = box->text();
    box->findChild<QAbstractButton *>(yes ? QStringLiteral("confirmYes") : QStringLiteral("confirmNo"))->click();
    settle(10);
    return true;
}

} // namespace orvala::test
