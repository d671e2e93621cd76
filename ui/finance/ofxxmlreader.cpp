/*
 * Reads an XML OFX statement with QXmlStreamReader in a single pass. startElement decides which
 * value slots an element feeds. While any capture is open, character data goes into one shared
 * buffer, and endElement trims the text gathered since the element began and writes it to its
 * slots. Records are built only after the whole document has parsed, and a parse error returns
 * just the error. Slots are taken first-come, so the first DTSTART and DTEND and each
 * transaction's first element of a field win.
 */
#include "ofxxmlreader.h"

#include "statementfields.h"

#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <array>
#include <deque>
#include <vector>

namespace orvala::finance {

namespace {

enum Field { DtPosted, TrnAmt, Memo, Name, TrnType, FitId, FieldCount };

constexpr std::array<QStringView, FieldCount> kFieldNames = {u"DTPOSTED", u"TRNAMT",  u"MEMO",
                                                             u"NAME",     u"TRNTYPE", u"FITID"};

// A value slot: a field of one STMTTRN, or the statement's DTSTART / DTEND.
struct Slot
{
    QString value;
    bool taken = false; // its first element has started
};

struct XmlTransaction
{
    std::array<Slot, FieldCount> fields;
};

// An element whose text content is being collected for one or more slots.
struct Capture
{
    // This is the offset into the shared buffer where this element's text begins. Nested captures
    // share the buffer, so an outer element's value includes its children's text.
    qsizetype textStart = 0;
    // There is usually one slot, and several when a field element sits inside nested STMTTRN
    // elements that all claim it.
    QVarLengthArray<Slot *, 2> slots;
};

struct OpenElement
{
    bool isTransaction = false;
    int capture = -1; // index into the capture list, or -1
};

class XmlReader
{
public:
    StatementResult read(QStringView text)
    {
        StatementResult result;
        result.format = QStringLiteral("ofx-xml");

        QXmlStreamReader xml(text.toString());
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement(xml.name());
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                // Text outside any capture is dropped, so the buffer holds only text that some
                // open slot will use.
                if (m_activeCaptures > 0)
                    m_text.append(xml.text());
                break;
            default:
                break;
            }
        }
        if (xml.hasError()) {
            result.errors.append(QStringLiteral("Erro ao parsear XML: ") + xml.errorString());
            return result;
        }

        int autoIds = 0;
        result.transactions.reserve(qsizetype(m_transactions.size()));
        for (const XmlTransaction &x : m_transactions) {
            auto value = [&](Field f) { return QStringView(x.fields[f].value); };
            StatementTransaction t;
            t.dtposted = normaliseOfxDate(value(DtPosted));
            // A missing FITID becomes "auto-", the date and a counter; the counter also advances
            // for records skipped just below.
            if (value(FitId).isEmpty())
                t.fitid = QStringLiteral("auto-") + t.dtposted + u'-' + QString::number(++autoIds);
            else
                t.fitid = x.fields[FitId].value;
            const std::optional<double> amount = readOfxAmount(value(TrnAmt));
            if (t.dtposted.isEmpty() || !amount)
                continue;
            t.trnamt = *amount;
            t.memo = cleanMemo(value(Memo));
            if (t.memo.isEmpty())
                t.memo = cleanMemo(value(Name));
            t.trntype = x.fields[TrnType].value.toUpper();
            result.transactions.append(std::move(t));
        }
        sortByPostingDate(result.transactions);
        // Unlike the SGML reader, this one does not fall back to the first or last posting date
        // here.
        result.dtstart = normaliseOfxDate(m_dtStart.value);
        result.dtend = normaliseOfxDate(m_dtEnd.value);
        return result;
    }

private:
    void startElement(QStringView name)
    {
        // The root element itself is never taken as DTSTART or DTEND, but an element of that name
        // at any deeper level is.
        const bool underRoot = !m_open.empty();
        OpenElement element;
        Capture capture;
        capture.textStart = m_text.size();

        if (name == u"STMTTRN") {
            element.isTransaction = true;
            m_transactions.emplace_back();
            // Open transactions are kept as a stack of indices, so each field element is offered
            // to every STMTTRN that encloses it.
            m_openTransactions.push_back(m_transactions.size() - 1);
        } else if (underRoot && name == u"DTSTART") {
            claim(m_dtStart, capture);
        } else if (underRoot && name == u"DTEND") {
            claim(m_dtEnd, capture);
        } else {
            for (int f = 0; f < FieldCount; ++f) {
                if (name == kFieldNames[f]) {
                    // The first such element inside every enclosing STMTTRN.
                    for (std::size_t open : m_openTransactions)
                        claim(m_transactions[open].fields[f], capture);
                    break;
                }
            }
        }
        if (!capture.slots.isEmpty()) {
            element.capture = int(m_captures.size());
            m_captures.push_back(std::move(capture));
            ++m_activeCaptures;
        }
        m_open.push_back(element);
    }

    void endElement()
    {
        if (m_open.empty())
            return;
        const OpenElement element = m_open.back();
        m_open.pop_back();
        if (element.isTransaction && !m_openTransactions.empty())
            m_openTransactions.pop_back();
        if (element.capture >= 0) {
            const Capture &capture = m_captures[std::size_t(element.capture)];
            const QString value = QStringView(m_text).sliced(capture.textStart).trimmed().toString();
            for (Slot *slot : capture.slots)
                slot->value = value;
            m_captures.pop_back(); // elements nest, so the last capture opened closes first
            // Once no capture is open the buffer is emptied, so offsets for the next capture start
            // again at 0.
            if (--m_activeCaptures == 0)
                m_text.clear();
        }
    }

    static void claim(Slot &slot, Capture &capture)
    {
        // A slot fills from its first element only; later elements of the same name do not capture
        // for it.
        if (slot.taken)
            return;
        slot.taken = true;
        capture.slots.append(&slot);
    }

    std::deque<XmlTransaction> m_transactions; // a deque: open captures point into it while it grows
    std::vector<std::size_t> m_openTransactions;
    std::vector<Capture> m_captures;
    std::vector<OpenElement> m_open;
    Slot m_dtStart;
    Slot m_dtEnd;
    QString m_text;
    int m_activeCaptures = 0;
};

} // namespace

StatementResult readOfxXml(QStringView text)
{
    return XmlReader().read(text);
}

} // namespace orvala::finance
