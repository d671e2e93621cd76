#pragma once

// A product photo prepared from an image file: read with its orientation
// applied, scaled so that its longer side is at most 400 pixels, drawn on
// white (transparent parts land on white) and encoded as a JPEG data URL of
// quality 82. Pure and thread-safe: the editor runs it off the UI thread.

#include <QSize>
#include <QString>

namespace orvala::inventory {

struct PreparedPhoto
{
    QString dataUrl; // empty on failure
    QString error;   // "Erro ao processar imagem", "Imagem muito grande"
    int width = 0;
    int height = 0;
};

inline constexpr int kPhotoSide = 400;
inline constexpr int kPhotoQuality = 82;
// Files and images beyond these are refused before they are decoded.
inline constexpr qint64 kMaxPhotoFileBytes = 40LL * 1024 * 1024;
inline constexpr qint64 kMaxPhotoPixels = 100'000'000;

PreparedPhoto preparePhoto(const QString &path);

// The size an image of `width` × `height` is given: the longer side 400
// (the other rounded, keeping the aspect ratio) when either side is over
// 400, else unchanged.
QSize photoSize(int width, int height);

} // namespace orvala::inventory
