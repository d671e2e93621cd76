/*
 * Reads an OFX 1.x SGML statement in one forward pass over the '<' characters of a
 * StatementSource, either text or bytes in place. classify() names each tag. Inside a transaction
 * block only the start of each field's value is recorded, and finishBlock() reads those values
 * when the block ends, keeping a transaction only when it has a date and an amount. DTSTART and
 * DTEND are read last and fall back to the sorted transactions' first and last dates.
 */
#include "statement/ofxsgmlreader.h"

#include "statement/statementfields.h"
#include "statement/statementsource.h"

#include <array>

namespace orvala::statement {

namespace {

enum class Tag { Other, StmtTrn, EndBankTranList, EndStmtTrnRs, DtStart, DtEnd, Field };

// The fields of a transaction block, in the order of kFieldTags.
enum Field { DtPosted, TrnAmt, Memo, Name, TrnType, FitId, FieldCount };

constexpr std::array<QLatin1StringView, FieldCount> kFieldTags = {
    QLatin1StringView("DTPOSTED"), QLatin1StringView("TRNAMT"),  QLatin1StringView("MEMO"),
    QLatin1StringView("NAME"),     QLatin1StringView("TRNTYPE"), QLatin1StringView("FITID")};

// A stray '<' costs at most this many steps, and names longer than this are Other.
constexpr qsizetype kLongestTag = 14; // "/BANKTRANLIST" and a little room

template <typename Unit>
class SgmlReader
{
public:
    explicit SgmlReader(const StatementSource<Unit> &src) : m_src(src) {}

    StatementResult read()
    {
        StatementResult result;
        result.format = QStringLiteral("ofx-sgml");
        // Room for one transaction per 100 bytes: pages never touched cost nothing.
        result.transactions.reserve(m_src.size() / 100 + 1);

        qsizetype dtStart = -1;
        qsizetype dtEnd = -1;
        bool inBlock = false;
        Block block;

        qsizetype pos = 0;
        for (qsizetype lt = m_src.indexOf('<', pos); lt >= 0; lt = m_src.indexOf('<', pos)) {
            qsizetype after = lt + 1;
            int field = -1;
            switch (classify(lt, after, field)) {
            case Tag::Other:
                // Only one step past '<': `after` is not set for an unknown or unclosed tag, and a
                // '<' inside it may start a real tag.
                pos = lt + 1;
                continue;
            case Tag::StmtTrn:
                // Unclosed SGML blocks end at the next STMTTRN, so the open block is finished
                // first. Then every position is reset to -1 for the new block.
                if (inBlock)
                    finishBlock(block, result);
                inBlock = true;
                block.valueStart.fill(-1);
                break;
            case Tag::EndBankTranList:
            case Tag::EndStmtTrnRs:
                if (inBlock)
                    finishBlock(block, result);
                inBlock = false;
                break;
            case Tag::DtStart:
                // The first DTSTART and DTEND in the text win.
                if (dtStart < 0)
                    dtStart = after;
                break;
            case Tag::DtEnd:
                if (dtEnd < 0)
                    dtEnd = after;
                break;
            case Tag::Field:
                // Within a block the first occurrence of each field wins.
                if (inBlock && block.valueStart[field] < 0)
                    block.valueStart[field] = after;
                break;
            }
            pos = after;
        }
        if (inBlock)
            finishBlock(block, result);

        sortByPostingDate(result.transactions);
        result.dtstart = normaliseOfxDate(value(dtStart));
        result.dtend = normaliseOfxDate(value(dtEnd));
        if (!result.transactions.isEmpty()) {
            if (result.dtstart.isEmpty())
                result.dtstart = result.transactions.constFirst().dtposted;
            if (result.dtend.isEmpty())
                result.dtend = result.transactions.constLast().dtposted;
        }
        return result;
    }

private:
    struct Block
    {
        std::array<qsizetype, FieldCount> valueStart{};
    };

    // The tag that starts at `lt` (a '<'): its name up to '>' compared in any
    // letter case. `after` is set to the position after the '>'.
    Tag classify(qsizetype lt, qsizetype &after, int &field) const
    {
        const qsizetype nameStart = lt + 1;
        const qsizetype limit = std::min(m_src.size(), nameStart + kLongestTag);
        qsizetype gt = nameStart;
        // Meeting '<' before '>' means this was not a tag.
        while (gt < limit && m_src.at(gt) != '>' && m_src.at(gt) != '<')
            ++gt;
        if (gt >= limit || m_src.at(gt) != '>' || gt == nameStart)
            return Tag::Other;
        after = gt + 1;
        const qsizetype length = gt - nameStart;
        // Lengths must match exactly, so <MEMO> is a field and <MEMOX> is not, while letter case
        // is ignored, so <trnamt> matches.
        auto is = [&](QLatin1StringView upper) {
            return length == upper.size() && matchesNoCaseAt(m_src, nameStart, upper);
        };
        if (is(QLatin1StringView("STMTTRN")))
            return Tag::StmtTrn;
        if (is(QLatin1StringView("/BANKTRANLIST")))
            return Tag::EndBankTranList;
        if (is(QLatin1StringView("/STMTTRNRS")))
            return Tag::EndStmtTrnRs;
        if (is(QLatin1StringView("DTSTART")))
            return Tag::DtStart;
        if (is(QLatin1StringView("DTEND")))
            return Tag::DtEnd;
        for (int f = 0; f < FieldCount; ++f) {
            if (is(kFieldTags[f])) {
                field = f;
                return Tag::Field;
            }
        }
        return Tag::Other;
    }

    // The value after a tag: up to the next '<' or the end, trimmed. It may
    // live in m_scratch until the next call.
    QStringView value(qsizetype start)
    {
        if (start < 0)
            return {};
        // SGML values are not closed, so a value ends where the next tag begins.
        qsizetype end = m_src.indexOf('<', start);
        if (end < 0)
            end = m_src.size();
        return m_src.text(start, end, m_scratch).trimmed();
    }

    void finishBlock(const Block &block, StatementResult &result)
    {
        StatementTransaction t;
        char16_t date[10];
        // Each value() result may live in m_scratch, so every one is copied or compared before the
        // next value() call.
        if (normaliseOfxDate(value(block.valueStart[DtPosted]), date))
            t.dtposted = sharedDate(m_lastDate, date);
        const QStringView fitid = value(block.valueStart[FitId]);
        // The auto id counter advances even when the block is then dropped for a missing date or
        // amount.
        if (fitid.isEmpty())
            t.fitid = QStringLiteral("auto-") + t.dtposted + u'-' + QString::number(++m_autoIds);
        else
            t.fitid = fitid.toString();
        const std::optional<double> amount = readOfxAmount(value(block.valueStart[TrnAmt]));
        if (t.dtposted.isEmpty() || !amount)
            return;
        t.trnamt = *amount;
        t.memo = cleanMemo(value(block.valueStart[Memo]));
        // NAME stands in when MEMO is empty.
        if (t.memo.isEmpty())
            t.memo = cleanMemo(value(block.valueStart[Name]));
        const QStringView type = value(block.valueStart[TrnType]);
        // Comparing the raw text with the last one read skips upper-casing when consecutive
        // transactions share a type.
        if (type != m_lastTypeRead) {
            m_lastTypeRead = type.toString();
            m_lastType = m_lastTypeRead.toUpper();
        }
        t.trntype = m_lastType;
        result.transactions.append(std::move(t));
    }

    const StatementSource<Unit> &m_src;
    QString m_scratch;
    QString m_lastDate;
    QString m_lastTypeRead; // consecutive transactions mostly share their type
    QString m_lastType;
    int m_autoIds = 0;
};

} // namespace

StatementResult readOfxSgml(QStringView text)
{
    const StatementSource<char16_t> src(text);
    return SgmlReader<char16_t>(src).read();
}

StatementResult readOfxSgml(QByteArrayView bytes, ByteCharset charset)
{
    const StatementSource<char> src(bytes, charset);
    return SgmlReader<char>(src).read();
}

} // namespace orvala::statement
