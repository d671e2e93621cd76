/*
 * Tests FileDropZone by writing files into a per-fixture temporary folder and handing them to a
 * zone, either by path or through a simulated drag and drop. Each test then waits for the zone's
 * background read to end before checking what it emitted and shows. Accepted files surface through
 * fileReady, titleText and infoText, while refused ones surface through refused and errorText and
 * keep no bytes. The later tests cover a size cap checked before any read, progress reported while
 * a worker reads, and reads dropped when a newer file arrives or the zone is destroyed.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/filedropzone.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// Encodes a 40×30 single-colour image as PNG in memory, giving bytes that form a real, openable
// image.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The start of a PKCS #12 file: SEQUENCE (long length), INTEGER 3, then more.
QByteArray pfxBytes()
{
    QByteArray bytes = QByteArray::fromHex("3082 0a1f 0201 0330 820a d906 092a 8648 86f7 0d01 0701");
    bytes.append(2000, '\x5a');
    bytes[40] = '\0';
    return bytes;
}

class FileDropZoneTest : public ::testing::Test
{
protected:
    // Creates or overwrites the file at name inside the temporary folder and returns its full
    // path; name may include a subfolder that already exists.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // Takes the file and waits for the worker to finish.
    void take(FileDropZone &zone, const QString &path)
    {
        zone.takeFile(path);
        // takeFile only starts the read, so this polls until the zone stops reading and fails if
        // that does not happen within the limit; settle then gives queued signals a moment to
        // arrive.
        ASSERT_TRUE(spinUntil([&] { return !zone.isReading(); }, 5000));
        settle(5);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileDropZoneTest, RefusesAFileThatIsNotWhatItClaimsWithItsReason)
{
    struct Case
    {
        FileKind kind;
        QString name;
        QByteArray bytes;
        QString reason; // empty: accepted
    };
    // Cutting a valid PNG to 60 bytes keeps its opening signature but leaves it unopenable, and
    // the zone reports that as damaged rather than as not an image.
    QByteArray truncated = pngBytes();
    truncated.truncate(60);
    // foto.gif and cert.PFX hold good content yet are refused for their extension, so .PFX in
    // capitals does not match, while extrato.qualquer is accepted as a statement on its text
    // content alone.
    const QList<Case> cases{
        {FileKind::image(), "foto.png", pngBytes(), {}},
        {FileKind::image(), "foto.png", "isto não é uma imagem", "O arquivo não é uma imagem (JPG, PNG ou WEBP)."},
        {FileKind::image(), "foto.png", truncated, "A imagem está danificada e não pode ser aberta."},
        {FileKind::image(), "foto.gif", pngBytes(), "Formato inválido. Use uma imagem JPG, PNG ou WEBP"},
        {FileKind::certificate(), "empresa.pfx", pfxBytes(), {}},
        {FileKind::certificate(), "empresa.p12",
         "-----BEGIN CERTIFICATE-----\nMIIDdzCCAl+gAwIBAgIE\n-----END CERTIFICATE-----\n",
         "O arquivo é texto, não um certificado .pfx/.p12. Exporte o certificado A1 no formato PKCS#12 (.pfx)."},
        {FileKind::certificate(), "empresa.pfx", QByteArray::fromHex("00010203040506070809ff") + QByteArray(64, '\1'),
         "O arquivo não é um certificado PKCS#12 (.pfx/.p12) válido."},
        {FileKind::certificate(), "cert.PFX", pfxBytes(), "Formato inválido. Use um arquivo .pfx ou .p12"},
        {FileKind::certificate(), "vazio.pfx", QByteArray(), "O arquivo está vazio."},
        {FileKind::statement(), "extrato.qualquer", "OFXHEADER:100\nDATA:OFXSGML\n", {}},
        {FileKind::statement(), "extrato.ofx", pngBytes(), "O arquivo não é um extrato em texto (OFX ou CSV)."},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " → " + c.reason.toStdString());
        FileDropZone zone(c.kind);
        QSignalSpy ready(&zone, &FileDropZone::fileReady);
        QSignalSpy refused(&zone, &FileDropZone::refused);
        // Each case gets its own numbered subfolder, so the three foto.png cases never overwrite
        // one another.
        QDir(dir.path()).mkdir(QString::number(++n));
        take(zone, write(QString::number(n) + QLatin1Char('/') + c.name, c.bytes));
        if (c.reason.isEmpty()) {
            ASSERT_EQ(ready.count(), 1);
            // fileReady carries the bytes read as its second argument, and they must equal the
            // file exactly.
            EXPECT_EQ(ready.at(0).at(1).toByteArray(), c.bytes);
            EXPECT_TRUE(zone.hasFile());
            EXPECT_EQ(zone.titleText(), c.name);
            EXPECT_EQ(zone.infoText(), FileDropZone::sizeText(c.bytes.size()));
            EXPECT_TRUE(zone.errorText().isEmpty());
        } else {
            EXPECT_EQ(ready.count(), 0);
            ASSERT_EQ(refused.count(), 1);
            EXPECT_EQ(zone.errorText(), c.reason);
            EXPECT_FALSE(zone.hasFile());
            EXPECT_TRUE(zone.bytes().isEmpty());
        }
    }
}

TEST_F(FileDropZoneTest, AFileOverTheCapIsRefusedBeforeItIsRead)
{
    FileDropZone zone(FileKind::statement());
    zone.setMaxBytes(1024);
    QSignalSpy reading(&zone, &FileDropZone::readingChanged);
    take(zone, write(QStringLiteral("grande.csv"), QByteArray(1025, 'a')));
    // 1025 bytes and the 1024 cap both show as 1,0 KB, because sizes are given in units of 1024
    // with one decimal and a decimal comma.
    EXPECT_EQ(zone.errorText(), QStringLiteral("O arquivo tem 1,0 KB; o limite é 1,0 KB."));
    EXPECT_EQ(reading.count(), 0) << "nothing is read";
    // Exactly 1024 bytes is accepted, so the cap is inclusive.
    take(zone, write(QStringLiteral("pequeno.csv"), QByteArray(1024, 'a')));
    EXPECT_TRUE(zone.hasFile());
    // 3 * 1024 * 1024 / 2 = 1572864 bytes, which is 1.5 × 1024², shown as 1,5 MB.
    EXPECT_EQ(FileDropZone::sizeText(3 * 1024 * 1024 / 2), QStringLiteral("1,5 MB"));
}

TEST_F(FileDropZoneTest, ReadsALargeFileOnAWorkerWithProgressAndAcceptsADrop)
{
    FileDropZone zone(FileKind::statement());
    zone.resize(400, 200);
    zone.show();
    auto *progress = zone.findChild<QProgressBar *>(QStringLiteral("dropProgress"));
    QList<int> seen;
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int v) { seen.append(v); });
    const QString path = write(QStringLiteral("extrato.csv"), QByteArray(6 * 1024 * 1024, 'x'));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // A drag carrying a local file URL is accepted on entry and switches the title to the drop
    // prompt before any drop happens.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&zone, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(zone.titleText(), QStringLiteral("Solte o arquivo aqui"));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&zone, &drop);
    EXPECT_TRUE(zone.isReading()) << "the drop returns at once; the worker reads";
    EXPECT_EQ(zone.infoText(), QStringLiteral("Lendo arquivo..."));
    ASSERT_TRUE(spinUntil([&] { return !zone.isReading(); }, 10000));
    EXPECT_TRUE(zone.hasFile());
    EXPECT_EQ(zone.bytes().size(), 6 * 1024 * 1024);
    EXPECT_EQ(zone.titleText(), QStringLiteral("extrato.csv"));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 100);
    // Progress values must never go backward and must end at 100.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(FileDropZoneTest, ANewFileOrAClosedZoneDropsTheReadingOnItsWay)
{
    const QString big = write(QStringLiteral("a.csv"), QByteArray(8 * 1024 * 1024, 'a'));
    const QString small = write(QStringLiteral("b.csv"), QByteArray("b;1\n"));
    auto zone = std::make_unique<FileDropZone>(FileKind::statement());
    QStringList delivered;
    QObject context;
    QObject::connect(zone.get(), &FileDropZone::fileReady, &context,
                     [&](const QString &name, const QByteArray &) { delivered.append(name); });
    zone->takeFile(big);
    // The second takeFile arrives while the 8 MB read is still running; only b.csv may be
    // delivered, so the first read's result must be discarded.
    zone->takeFile(small);
    ASSERT_TRUE(spinUntil([&] { return !zone->isReading(); }, 10000));
    settle(50);
    EXPECT_EQ(delivered, QStringList{QStringLiteral("b.csv")});

    zone->takeFile(big);
    // The zone is destroyed mid-read, and settle(200) leaves time for a late worker result, which
    // must not reach the deleted zone or its connection.
    zone.reset();
    settle(200);
    EXPECT_EQ(delivered.size(), 1) << "nothing reaches a zone that is gone";
}
