/*
 * Turns an image file into the photo described in productphoto.h by refusing empty or oversized
 * files and images before decoding, reading big images at a reduced size, then painting the result
 * onto a white canvas of the size photoSize gives and encoding it as base64 JPEG. Each failure
 * returns at once with only `error` set, so `dataUrl` stays empty and width and height stay 0.
 */
#include "ui/inventory/productphoto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSize>

#include <cmath>

namespace orvala::inventory {

// Example: 1000 × 500 takes the first scaling branch and gives 400 × lround(500 × 400 / 1000) =
// 400 × 200; a square image also takes that branch. A 3000 × 1 strip would round its short side to
// 0, so std::max keeps it at 1 pixel.
QSize photoSize(int width, int height)
{
    if (width <= kPhotoSide && height <= kPhotoSide)
        return QSize(width, height);
    if (width >= height)
        return QSize(kPhotoSide, std::max(1, static_cast<int>(std::lround(double(height) * kPhotoSide / width))));
    return QSize(std::max(1, static_cast<int>(std::lround(double(width) * kPhotoSide / height))), kPhotoSide);
}

PreparedPhoto preparePhoto(const QString &path)
{
    PreparedPhoto out;
    const QString failure = QStringLiteral("Erro ao processar imagem");
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) {
        out.error = failure;
        return out;
    }
    if (info.size() > kMaxPhotoFileBytes) {
        out.error = QStringLiteral("Imagem muito grande");
        return out;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        out.error = failure;
        return out;
    }
    if (qint64(size.width()) * size.height() > kMaxPhotoPixels) {
        out.error = QStringLiteral("Imagem muito grande");
        return out;
    }
    // A large photo is decoded at a reduced size (twice the final one, so
    // the last scaling stays smooth); the aspect ratio is kept.
    if (size.width() > 2 * kPhotoSide || size.height() > 2 * kPhotoSide)
        reader.setScaledSize(size.scaled(2 * kPhotoSide, 2 * kPhotoSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        out.error = failure;
        return out;
    }
    // The final size comes from the image as read (its orientation applied)
    // in the proportions of the file.
    const bool turned =
        (image.width() > image.height()) != (size.width() > size.height()) && size.width() != size.height();
    if (turned)
        size.transpose();
    QSize target = photoSize(size.width(), size.height());
    // RGB32 has no alpha, and the fill comes before drawing, so transparent pixels come out white.
    QImage canvas(target, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), target), image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "JPEG", kPhotoQuality)) {
        out.error = failure;
        return out;
    }
    // Latin-1 conversion is enough here because base64 output is plain ASCII.
    out.dataUrl = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
    out.width = target.width();
    out.height = target.height();
    return out;
}

} // namespace orvala::inventory
