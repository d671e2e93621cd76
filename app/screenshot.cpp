/*
 * Builds the bytes of index.tsv from a list of ScreenShot values, one row each in list order,
 * passing every text column through field() before joining.
 */
#include "app/screenshot.h"

#include <QStringList>

namespace orvala {

namespace {

QString field(QString text)
{
    // Only tab, LF and CR become spaces; any other control character passes through unchanged.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

} // namespace

QByteArray ScreenShot::index(const QList<ScreenShot> &shots)
{
    QString out = QStringLiteral("theme\tmodule\titem\ttitle\tfile\tkind\n");
    for (const ScreenShot &shot : shots) {
        const QStringList row{field(shot.theme), field(shot.module),
                              field(shot.item),  field(shot.title),
                              field(shot.file),  shot.ownView ? QStringLiteral("view") : QStringLiteral("placeholder")};
        out += row.join(u'\t') + u'\n';
    }
    return out.toUtf8();
}

} // namespace orvala
