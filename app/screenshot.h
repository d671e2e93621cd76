#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvala {

// One image written by orvala-screens: a row of its index.tsv.
struct ScreenShot
{
    QString theme;
    QString module;
    QString item;
    QString title;       // the menu label, or the screen's title outside the modules
    QString file;        // relative to the index
    bool ownView = true; // false: the item shows the "Em desenvolvimento" placeholder

    // index.tsv: a header line, then one line per image (UTF-8, tab-separated,
    // "view" or "placeholder" in the last column). Tabs and line breaks in a
    // field become spaces, so every row keeps its six columns.
    static QByteArray index(const QList<ScreenShot> &shots);
};

} // namespace orvala
