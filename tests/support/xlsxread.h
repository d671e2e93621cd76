#pragma once

// Reads back what an XLSX writer produced: the zip entries, a sheet's cells
// by reference ("A1") and the shared strings.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

namespace orvala::test {

// The entries of a zip file, by name.
inline QHash<QString, QByteArray> unzipAll(const QString &path)
{
    QHash<QString, QByteArray> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        QByteArray data(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        const int read = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(zip);
        if (read == data.size())
            entries.insert(QString::fromUtf8(name), data);
    }
    unzClose(zip);
    return entries;
}

struct SheetCell
{
    QString type;  // t attribute: "s" shared string, "" number
    QString value; // <v>
    int style = 0; // s attribute
    bool formula = false;
};

// The cells of a sheet's XML by reference ("A1"), and the shared strings.
inline QHash<QString, SheetCell> sheetCells(const QByteArray &xml)
{
    QHash<QString, SheetCell> cells;
    QXmlStreamReader r(xml);
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            ref = r.attributes().value(QLatin1StringView("r")).toString();
            cells[ref] = {r.attributes().value(QLatin1StringView("t")).toString(),
                          {},
                          r.attributes().value(QLatin1StringView("s")).toInt(),
                          false};
        } else if (r.isStartElement() && r.name() == u"v") {
            cells[ref].value = r.readElementText();
        } else if (r.isStartElement() && r.name() == u"f") {
            cells[ref].formula = true;
        }
    }
    return cells;
}

inline QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"t")
            strings.append(r.readElementText());
    }
    return strings;
}

} // namespace orvala::test
