/*
 * Reads an SGML-style OFX statement in one scan over its '<' characters. classify names each tag.
 * The read loop records only where the values of the tags it needs begin, and finishBlock slices
 * those values out when a transaction block ends. A Block holds positions into the viewed text
 * rather than copies, so the text must outlive the reader. The transactions are then sorted by
 * posting date, and a missing period falls back to the first and last posting dates.
 */
#include "ofxsgmlreader.h"

#include "statementfields.h"

#include <array>

namespace orvala::finance {

namespace {

enum class Tag { Other, StmtTrn, EndBankTranList, EndStmtTrnRs, DtStart, DtEnd, Field };

// The fields of a transaction block, in the order of kFieldTags.
enum Field { DtPosted, TrnAmt, Memo, Name, TrnType, FitId, FieldCount };

constexpr std::array<QStringView, FieldCount> kFieldTags = {u"DTPOSTED", u"TRNAMT", u"MEMO",
                                                            u"NAME",     u"TRNTYPE", u"FITID"};

// A name of up to 13 characters fits, which is exactly the length of /BANKTRANLIST; anything
// longer is Other without scanning further.
constexpr qsizetype kLongestTag = 14; // "/BANKTRANLIST" and a little room

// The tag that starts at `lt` (a '<'): its name up to '>' compared in any
// letter case. `after` is set to the position after the '>'.
Tag classify(QStringView text, qsizetype lt, qsizetype &after, int &field)
{
    const qsizetype nameStart = lt + 1;
    const qsizetype limit = std::min(text.size(), nameStart + kLongestTag);
    qsizetype gt = nameStart;
    // Stopping at another '<' means text like "a < b <MEMO>" makes the first '<' Other, and the
    // scan moves on to the next one.
    while (gt < limit && text[gt] != u'>' && text[gt] != u'<')
        ++gt;
    // An empty name "<>", or a '<' with no '>' before the limit or the end, is Other too.
    if (gt >= limit || text[gt] != u'>' || gt == nameStart)
        return Tag::Other;
    after = gt + 1;
    const QStringView name = text.sliced(nameStart, gt - nameStart);
    auto is = [&](QStringView upper) {
        return name.size() == upper.size() && matchesNoCaseAt(name, 0, upper);
    };
    if (is(u"STMTTRN"))
        return Tag::StmtTrn;
    if (is(u"/BANKTRANLIST"))
        return Tag::EndBankTranList;
    if (is(u"/STMTTRNRS"))
        return Tag::EndStmtTrnRs;
    if (is(u"DTSTART"))
        return Tag::DtStart;
    if (is(u"DTEND"))
        return Tag::DtEnd;
    for (int f = 0; f < FieldCount; ++f) {
        if (is(kFieldTags[f])) {
            field = f;
            return Tag::Field;
        }
    }
    return Tag::Other;
}

// The value after a tag: up to the next '<' or the end, trimmed.
QStringView valueAt(QStringView text, qsizetype start)
{
    if (start < 0)
        return {};
    qsizetype end = text.indexOf(u'<', start);
    if (end < 0)
        end = text.size();
    return text.sliced(start, end - start).trimmed();
}

struct Block
{
    std::array<qsizetype, FieldCount> valueStart;
    void reset() { valueStart.fill(-1); }
};

class SgmlReader
{
public:
    explicit SgmlReader(QStringView text) : m_text(text) {}

    StatementResult read()
    {
        StatementResult result;
        result.format = QStringLiteral("ofx-sgml");
        result.transactions.reserve(m_text.size() / 200);

        qsizetype dtStart = -1;
        qsizetype dtEnd = -1;
        bool inBlock = false;
        Block block;
        block.reset();

        qsizetype pos = 0;
        for (qsizetype lt = m_text.indexOf(u'<', pos); lt >= 0; lt = m_text.indexOf(u'<', pos)) {
            qsizetype after = lt + 1;
            int field = -1;
            switch (classify(m_text, lt, after, field)) {
            // Unknown tags, including closing tags such as </MEMO>, are skipped, and the scan
            // resumes just past their '<'.
            case Tag::Other:
                pos = lt + 1;
                continue;
            case Tag::StmtTrn:
                // A new STMTTRN ends any open block, since </STMTTRN> is never looked for.
                if (inBlock)
                    finishBlock(block, result);
                inBlock = true;
                block.reset();
                break;
            case Tag::EndBankTranList:
            case Tag::EndStmtTrnRs:
                if (inBlock)
                    finishBlock(block, result);
                inBlock = false;
                break;
            case Tag::DtStart:
                // Only the first DTSTART and the first DTEND anywhere in the text count, whether
                // inside a block or not.
                if (dtStart < 0)
                    dtStart = after;
                break;
            case Tag::DtEnd:
                if (dtEnd < 0)
                    dtEnd = after;
                break;
            case Tag::Field:
                // A field outside a block is ignored, and a repeated field keeps the position of
                // its first value.
                if (inBlock && block.valueStart[field] < 0)
                    block.valueStart[field] = after;
                break;
            }
            // Resuming after '>' means the next '<' found is the one that ends this tag's value.
            pos = after;
        }
        if (inBlock)
            finishBlock(block, result);

        sortByPostingDate(result.transactions);
        result.dtstart = normaliseOfxDate(valueAt(m_text, dtStart));
        result.dtend = normaliseOfxDate(valueAt(m_text, dtEnd));
        if (!result.transactions.isEmpty()) {
            if (result.dtstart.isEmpty())
                result.dtstart = result.transactions.constFirst().dtposted;
            if (result.dtend.isEmpty())
                result.dtend = result.transactions.constLast().dtposted;
        }
        return result;
    }

private:
    void finishBlock(const Block &block, StatementResult &result)
    {
        auto value = [&](Field f) { return valueAt(m_text, block.valueStart[f]); };
        StatementTransaction t;
        t.dtposted = normaliseOfxDate(value(DtPosted));
        const QStringView fitid = value(FitId);
        // A missing FITID becomes "auto-", the normalised date and a counter that runs across the
        // whole statement; the counter advances even for blocks dropped just below.
        if (fitid.isEmpty())
            t.fitid = QStringLiteral("auto-") + t.dtposted + u'-' + QString::number(++m_autoIds);
        else
            t.fitid = fitid.toString();
        const std::optional<double> amount = readOfxAmount(value(TrnAmt));
        // A block without a readable posting date or amount is dropped.
        if (t.dtposted.isEmpty() || !amount)
            return;
        t.trnamt = *amount;
        t.memo = cleanMemo(value(Memo));
        // NAME stands in only when the cleaned MEMO is empty.
        if (t.memo.isEmpty())
            t.memo = cleanMemo(value(Name));
        t.trntype = value(TrnType).toString().toUpper();
        result.transactions.append(std::move(t));
    }

    QStringView m_text;
    int m_autoIds = 0;
};

} // namespace

StatementResult readOfxSgml(QStringView text)
{
    return SgmlReader(text).read();
}

} // namespace orvala::finance
