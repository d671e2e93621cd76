// fault: switches the fault rules on and off at run time. Registered only
// when the server runs with --fault.

#include "server/commandtable.h"
#include "server/faultinjector.h"

#include <QJsonArray>

namespace orvala::server {

namespace {

// data.regras: the list of rules that replaces the current one.
Reply set(CommandContext &ctx)
{
    const QJsonValue list = ctx.data.value(QStringLiteral("regras"));
    if (!list.isArray())
        return Envelope::failure(QStringLiteral("Parâmetro 'regras' deve ser uma lista"));
    QList<FaultRule> rules;
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            return Envelope::failure(QStringLiteral("Cada regra de falha deve ser um objeto"));
        auto parsed = FaultInjector::parseRule(item.toObject());
        if (auto *error = std::get_if<QString>(&parsed))
            return Envelope::failure(*error);
        rules << std::get<FaultRule>(parsed);
    }
    ctx.services.faults.setRules(rules);
    return Envelope::success(QJsonObject{{QStringLiteral("regras"), rules.size()}},
                             QStringLiteral("Regras de falha definidas"));
}

Reply clear(CommandContext &ctx)
{
    ctx.services.faults.clear();
    return Envelope::success(QJsonObject{{QStringLiteral("regras"), 0}}, QStringLiteral("Regras de falha removidas"));
}

const CommandTable kTable{
    {"fault.set", Access::Connection, &set, nullptr, true},
    {"fault.limpar", Access::Connection, &clear, nullptr, true},
};

} // namespace

} // namespace orvala::server
