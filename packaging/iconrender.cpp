// Renders the application's SVG icon as a square PNG of a given size, for
// the icon theme's fixed sizes (used by the packages' build only).
//
//     orvala-iconrender orvala-erp.svg out.png 48

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool ok = false;
    const int size = args.size() == 4 ? args.at(3).toInt(&ok) : 0;
    if (!ok || size < 8 || size > 4096) {
        std::fprintf(stderr, "uso: orvala-iconrender ENTRADA.svg SAIDA.png TAMANHO\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "SVG inválido: %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    if (!image.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "Não foi possível gravar %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
