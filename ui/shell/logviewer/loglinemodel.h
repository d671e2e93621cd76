#pragma once

#include "ui/shell/logviewer/logtext.h"

#include <QAbstractListModel>
#include <QList>

namespace orvala {

// The rows of one log as the viewer lists them: all lines kept, the ones
// that pass the filter shown. Lines come and go only at the ends, so the
// model inserts and removes rows instead of resetting; only a new filter or
// a replaced list resets it.
class LogLineModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // TextRole: the message, or its preview when long; WholeTextRole: the
    // whole message.
    enum Role { LevelRole = Qt::UserRole + 1, TimeRole, TextRole, WholeTextRole };

    explicit LogLineModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // All lines, whatever the filter.
    qsizetype totalCount() const { return m_rows.size(); }
    const logview::LogRow &shownRow(int row) const;

    void append(const QList<logview::LogRow> &rows);
    void dropFront(qsizetype count);
    void replace(const QList<logview::LogRow> &rows);
    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }

private:
    void refilter();

    QList<logview::LogRow> m_rows;
    // Sequence numbers of the rows shown: the row at m_rows[i] has number
    // m_firstSeq + i, so that dropping lines at the front shifts nothing.
    QList<qint64> m_shown;
    qint64 m_firstSeq = 0;
    QString m_filter;
};

} // namespace orvala
