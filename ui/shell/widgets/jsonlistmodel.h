#pragma once

// A one-column list over the rows of a server answer: each row's text
// (and an optional detail and tone) comes from functions the owner
// declares. Used by alert lists and the match lists of search pickers.

#include "ui/shell/widgets/tone.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace orvala {

class JsonListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using Text = std::function<QString(const QJsonObject &row)>;
    using ToneOf = std::function<Tone(const QJsonObject &row)>;

    enum Role {
        RowObjectRole = Qt::UserRole + 1, // the row's QJsonObject
        DetailRole,                       // the row's detail text
        ToneRole,                         // int(Tone)
    };

    explicit JsonListModel(Text text, QObject *parent = nullptr);

    void setDetail(Text detail) { m_detail = std::move(detail); }
    void setTone(ToneOf tone) { m_tone = std::move(tone); }

    void setRows(const QJsonArray &rows);
    void clear() { setRows({}); }
    const QJsonArray &rows() const { return m_rows; }
    QJsonObject rowAt(int row) const { return m_rows.at(row).toObject(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    Text m_text;
    Text m_detail;
    ToneOf m_tone;
    QJsonArray m_rows;
};

} // namespace orvala
