/*
 * Turns the JSON form of a fault rule into a FaultRule, picks the fault for each command and pads
 * answers for "grande". decide() changes the counters of the rules it passes, so the order of the
 * rules matters: the first rule that fires wins.
 */
#include "server/faultinjector.h"

#include "server/params.h"

namespace orvala::server {

std::variant<FaultRule, QString> FaultInjector::parseRule(const QJsonObject &json)
{
    Params p(json);
    const QString kind = p.text(QStringLiteral("tipo"));
    FaultRule rule;
    rule.command = p.text(QStringLiteral("comando"), QString());
    rule.after = static_cast<int>(p.integer(QStringLiteral("apos"), 0, 0, 1000000));
    rule.times = static_cast<int>(p.integer(QStringLiteral("vezes"), 0, 0, 1000000));
    if (kind == u"atraso") {
        rule.kind = FaultKind::Delay;
        rule.ms = static_cast<int>(p.integer(QStringLiteral("ms"), 0, kMaxDelayMs));
    } else if (kind == u"fechar") {
        rule.kind = FaultKind::Close;
    } else if (kind == u"lixo") {
        rule.kind = FaultKind::Garbage;
    } else if (kind == u"silencio") {
        rule.kind = FaultKind::Silence;
    } else if (kind == u"meia") {
        rule.kind = FaultKind::HalfLine;
    } else if (kind == u"grande") {
        rule.kind = FaultKind::Big;
        rule.bytes = p.integer(QStringLiteral("bytes"), 0, kMaxBigBytes);
    } else if (p.ok()) {
        return QStringLiteral("Tipo de falha desconhecido: '%1' (use atraso, fechar, lixo, silencio, meia ou grande)")
            .arg(kind);
    }
    if (!p.ok())
        return p.error();
    return rule;
}

QByteArray FaultInjector::padded(const QByteArray &line, qint64 bytes)
{
    // Every answer starts with {"data":{ (an object) or {"data":[...: only
    // an object can take the field.
    static const QByteArray objectStart = QByteArrayLiteral("{\"data\":{");
    if (!line.startsWith(objectStart))
        return line;
    // The 20 bytes roughly cover the added "preenchimento":"" field and its comma. A 200-byte line
    // with bytes 1000 gets 780 x's; a line already longer gets none.
    const qint64 fill = std::max<qint64>(0, bytes - line.size() - 20);
    // An empty data object takes no comma after the new field, so the result stays valid JSON.
    const bool empty = line.size() > objectStart.size() && line.at(objectStart.size()) == '}';
    QByteArray out;
    out.reserve(line.size() + fill + 24);
    out.append(objectStart);
    out.append("\"preenchimento\":\"");
    out.append(QByteArray(fill, 'x'));
    out.append(empty ? "\"" : "\",");
    out.append(line.mid(objectStart.size()));
    return out;
}

FaultAction FaultInjector::decide(const QString &command)
{
    for (FaultRule &rule : m_rules) {
        if (!rule.command.isEmpty() && rule.command != command)
            continue;
        // Until `after` matching commands have passed, the rule only counts and lets later rules
        // be tried for the same command.
        if (rule.seen < rule.after) {
            ++rule.seen;
            continue;
        }
        // times 0 puts no limit on firings.
        if (rule.times > 0 && rule.fired >= rule.times)
            continue;
        ++rule.fired;
        return FaultAction{rule.kind, rule.ms, rule.bytes};
    }
    return {};
}

} // namespace orvala::server
