// The label screen: what the picker asks, one line per product, the copy
// count's rules, the labels of the preview, the QR images made once per
// product, barcodes Zint refuses, and the printed pages (whole labels only).

#include "tests/support/listfixture.h"
#include "tests/support/spin.h"
#include "ui/inventory/barcodes.h"
#include "ui/inventory/labellinesmodel.h"
#include "ui/inventory/labelpreview.h"
#include "ui/inventory/labelsview.h"
#include "ui/shell/widgets/searchpicker.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::inventory;

namespace {

const QString kSearch = QStringLiteral("produto.listar");

// Builds a search match whose price goes in vlrvnd, the field the price label reads.
QJsonObject product(int cod, const QString &name, const QString &barcode = {}, double price = 0)
{
    return QJsonObject{{"cod", cod}, {"nome", name}, {"codbrras", barcode}, {"vlrvnd", price}};
}

// Runs prepareBarcode so that code is set, or left empty for a refused barcode, as the painter
// expects.
LabelLine line(int cod, const QString &name, const QString &barcode = {}, int copies = 1)
{
    LabelLine l;
    l.cod = cod;
    l.nome = name;
    l.codbrras = barcode;
    l.qtd = copies;
    prepareBarcode(l);
    return l;
}

// Dark pixels in `area` of a label painted alone.
int darkPixels(const LabelLine &l, const LabelOptions &options, const QRect &area)
{
    const LabelPainter painter(options);
    const QSizeF size = painter.size(l, {});
    QImage image(size.toSize() + QSize(1, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        painter.paint(p, {0, 0}, l, {});
    }
    int dark = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    return dark;
}

class LabelsTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // A zero debounce lets a typed search send after a short spin. TearDown passes -1 back so
        // that later tests do not inherit the zero.
        SearchPicker::setDebounceForTesting(0);
        window.resize(1280, 800);
        view = new LabelsView(h.catalogue, nullptr, &window);
        view->resize(1250, 760);
        window.show();
        watchModels(view);
    }
    void TearDown() override { SearchPicker::setDebounceForTesting(-1); }

    // Searches `text` and picks the answer's match `row`.
    void pick(const QString &text, const QJsonArray &matches, int row = 0)
    {
        view->picker()->edit()->clear();
        QTest::keyClicks(view->picker()->edit(), text);
        spinFor(20);
        h.okLast(kSearch, {{"items", matches}});
        view->picker()->pick(row);
        settle();
    }
    // Counts the preview's placed labels that belong to one line.
    int labelsOf(int lineIndex) const
    {
        int n = 0;
        for (const LabelSheet::Placed &p : view->preview()->currentLayout().labels)
            n += p.line == lineIndex ? 1 : 0;
        return n;
    }

    ViewHarness h;
    QWidget window;
    LabelsView *view = nullptr;
};

} // namespace

TEST(LabelCopies, TypedTextBecomesAWholeNumberFromOneToAHundred)
{
    // Text that is not a whole number in range becomes 1: letters, empty, zero, negative, "2,5"
    // and a value too big for int. Surrounding spaces are trimmed, and anything above 100 is held
    // at 100.
    const std::pair<const char *, int> cases[] = {
        {"abc", 1}, {"", 1},      {"0", 1},     {"-3", 1},     {"1", 1},   {"3", 3},
        {" 7 ", 7}, {"100", 100}, {"101", 100}, {"5000", 100}, {"2,5", 1}, {"99999999999999999999", 1},
    };
    for (const auto &[text, copies] : cases)
        EXPECT_EQ(copiesFromText(QString::fromLatin1(text)), copies) << text;
}

TEST(LabelBarcodes, Code128PicksTheCodeSetsAndRefusesWhatItCannotEncode)
{
    // Digits pair up in code set C: eight digits take fewer modules than
    // eight letters in set B.
    const auto digits = barcode::code128(QStringLiteral("12345678"));
    const auto letters = barcode::code128(QStringLiteral("ABCDEFGH"));
    ASSERT_TRUE(digits && letters);
    EXPECT_LT(digits->barsWidth, letters->barsWidth);
    EXPECT_EQ(digits->text, QStringLiteral("12345678"));
    // Every bar is a whole number of 1.5 px modules, 40 px high.
    for (const QRectF &bar : digits->bars) {
        EXPECT_DOUBLE_EQ(bar.height(), barcode::kBarHeightPx);
        EXPECT_DOUBLE_EQ(std::fmod(bar.width(), barcode::kModulePx), 0.0);
    }
    EXPECT_DOUBLE_EQ(digits->size().width(), digits->barsWidth + 2 * barcode::kMarginPx);

    // Empty text and characters Code 128 cannot encode, such as "€", give no barcode at all.
    EXPECT_FALSE(barcode::code128(QString()));
    EXPECT_FALSE(barcode::code128(QStringLiteral("preço €5")));

    // The QR image is a square of kQrImagePx.
    const QImage qr = barcode::qrCode(QStringLiteral("42"));
    EXPECT_EQ(qr.size(), QSize(barcode::kQrImagePx, barcode::kQrImagePx));
    // A one-module quiet zone: the first row is white, the finder pattern
    // starts right after it.
    EXPECT_EQ(qGray(qr.pixel(0, 0)), 255);
    EXPECT_LT(qGray(qr.pixel(6, 6)), 100);
}

TEST(LabelPainting, AProductWithoutABarcodeShowsItsCodeAndARefusedBarcodeLeavesTheAreaBlank)
{
    const LabelOptions options; // média, QR on, price off
    const LabelPainter painter(options);
    EXPECT_EQ(LabelPainter::codeText(line(42, QStringLiteral("Arroz"))), QStringLiteral("#42"));
    LabelLine priced = line(1, QStringLiteral("X"));
    priced.vlrvnd = 19.9;
    EXPECT_EQ(LabelPainter::priceText(priced), QStringLiteral("R$ 19,90"));

    // The code area: below the two name lines.
    const int top = static_cast<int>(LabelPainter::kBorder + LabelPainter::kPadding + 2 * 13 + LabelPainter::kGap);
    const QRect codeArea(0, top, 176, 40);
    const LabelLine withBarcode = line(1, QStringLiteral("A"), QStringLiteral("7891234567895"));
    const LabelLine refused = line(2, QStringLiteral("A"), QStringLiteral("€€€"));
    const LabelLine without = line(3, QStringLiteral("A"));
    ASSERT_TRUE(withBarcode.code);
    EXPECT_FALSE(refused.code);
    // A real barcode darkens more than 500 pixels and a refused one none. A product without a
    // barcode prints its "#3" text, more than 0 dark pixels but fewer than 300.
    EXPECT_GT(darkPixels(withBarcode, options, codeArea), 500);
    EXPECT_EQ(darkPixels(refused, options, codeArea), 0);
    const int codeText = darkPixels(without, options, codeArea);
    EXPECT_GT(codeText, 0);
    EXPECT_LT(codeText, 300);
}

TEST_F(LabelsTest, PickerAsksFromTwoCharactersAndAProductIsListedOnce)
{
    // One character sends no search, so the empty state stays and print is hidden.
    QTest::keyClicks(view->picker()->edit(), QStringLiteral("a"));
    spinFor(20);
    EXPECT_EQ(h.count(kSearch), 0);
    EXPECT_TRUE(shown(view, "labelsEmpty"));
    EXPECT_FALSE(shown(view, "labelsPrint"));

    pick(QStringLiteral("ar"), {product(7, QStringLiteral("Arroz"), QStringLiteral("789"))});
    // The search sends busca with limit 10. Picking a match adds a line and clears the edit.
    EXPECT_EQ(h.lastParams(kSearch), (QJsonObject{{"busca", "ar"}, {"limite", 10}}));
    ASSERT_EQ(view->lines()->rowCount(), 1);
    EXPECT_TRUE(view->picker()->edit()->text().isEmpty());
    EXPECT_TRUE(shown(view, "labelsPrint"));
    EXPECT_FALSE(shown(view, "labelsEmpty"));

    // Picking cod 7 again leaves a single line and keeps its 4 copies.
    view->lines()->setCopies(0, QStringLiteral("4"));
    pick(QStringLiteral("arr"), {product(7, QStringLiteral("Arroz"), QStringLiteral("789"))});
    ASSERT_EQ(view->lines()->rowCount(), 1);
    EXPECT_EQ(view->lines()->lines().at(0).qtd, 4);

    pick(QStringLiteral("fe"), {product(9, QStringLiteral("<b>Feijão</b>"))});
    ASSERT_EQ(view->lines()->rowCount(), 2);
    // Markup in a name stays literal text, and a missing barcode shows a dash.
    EXPECT_EQ(view->lines()->index(1, LabelLinesModel::Name).data().toString(), QStringLiteral("<b>Feijão</b>"));
    EXPECT_EQ(view->lines()->index(1, LabelLinesModel::Barcode).data().toString(), QStringLiteral("—"));
}

TEST_F(LabelsTest, PreviewRepeatsEachLabelByItsCopiesAndFollowsTheSize)
{
    pick(QStringLiteral("ar"), {product(7, QStringLiteral("Arroz"), QStringLiteral("789"))});
    pick(QStringLiteral("fe"), {product(9, QStringLiteral("Feijão"))});
    view->lines()->setCopies(0, QStringLiteral("3"));
    view->lines()->setCopies(1, QStringLiteral("-3"));
    EXPECT_EQ(labelsOf(0), 3);
    EXPECT_EQ(labelsOf(1), 1);
    // Lines in order, copies side by side.
    const auto &labels = view->preview()->currentLayout().labels;
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(labels.at(3).line, 1);
    EXPECT_LT(labels.at(0).rect.left(), labels.at(1).rect.left());
    EXPECT_DOUBLE_EQ(labels.at(0).rect.top(), labels.at(1).rect.top());

    // 5000 copies stop at 100.
    view->lines()->setCopies(0, QStringLiteral("5000"));
    EXPECT_EQ(labelsOf(0), kMaxCopies);

    // Label width follows the size: 128, 224 and 176. Medium comes last so the view ends on its
    // default.
    for (const auto &[size, width] : {std::pair{LabelSize::Small, 128.0}, std::pair{LabelSize::Large, 224.0},
                                      std::pair{LabelSize::Medium, 176.0}}) {
        view->setSize(size);
        for (const LabelSheet::Placed &p : view->preview()->currentLayout().labels)
            EXPECT_DOUBLE_EQ(p.rect.width(), width);
    }
    // Removing a line drops its labels.
    view->lines()->removeAt(0);
    EXPECT_EQ(view->preview()->currentLayout().labels.size(), 1);
}

TEST_F(LabelsTest, QrImagesAreMadeOncePerProductAndStayWhenTheOptionIsOff)
{
    pick(QStringLiteral("ar"), {product(7, QStringLiteral("Arroz"), QStringLiteral("789"))});
    // The image is cached by cod. Turning the QR option off shortens every label by a gap plus the
    // size's QR width, and the cache keeps the image. Re-picking 7 reuses it, so only 9 adds a
    // second.
    EXPECT_EQ(view->qrImagesMade(), 1);
    ASSERT_TRUE(view->qrImages().contains(7));
    EXPECT_EQ(view->qrImages().value(7).width(), barcode::kQrImagePx);
    const qreal withQr = view->preview()->currentLayout().labels.at(0).rect.height();

    find<QCheckBox>(view, "labelsQr")->setChecked(false);
    const qreal withoutQr = view->preview()->currentLayout().labels.at(0).rect.height();
    EXPECT_DOUBLE_EQ(withQr - withoutQr, LabelPainter::kGap + labelSizeInfo(LabelSize::Medium).qrWidth);
    EXPECT_TRUE(view->qrImages().contains(7));

    find<QCheckBox>(view, "labelsQr")->setChecked(true);
    EXPECT_DOUBLE_EQ(view->preview()->currentLayout().labels.at(0).rect.height(), withQr);
    // Removed and picked again: the image kept is used.
    view->lines()->removeAt(0);
    pick(QStringLiteral("ar"), {product(7, QStringLiteral("Arroz"), QStringLiteral("789"))});
    pick(QStringLiteral("fe"), {product(9, QStringLiteral("Feijão"))});
    EXPECT_EQ(view->qrImagesMade(), 2);
}

TEST_F(LabelsTest, PdfHoldsEveryLabelWholeOnItsPages)
{
    for (int i = 0; i < 5; ++i)
        pick(QStringLiteral("pr"),
             {product(100 + i, QStringLiteral("Produto %1").arg(i), QStringLiteral("7890%1").arg(i))});
    find<QCheckBox>(view, "labelsPrice")->setChecked(true);
    // Five products at 30 copies make 150 labels. Every one must lie within its page's bounds, and
    // no page may be empty.
    for (int i = 0; i < 5; ++i)
        view->lines()->setCopies(i, QStringLiteral("30"));

    const LabelSheet sheet = view->sheet();
    EXPECT_EQ(sheet.labelCount(), 150);
    const QSizeF a4(793.7, 1122.5);
    const LabelSheet::Layout pages = sheet.layout(a4.width(), a4.height());
    ASSERT_EQ(pages.labels.size(), 150);
    EXPECT_GT(pages.pageCount, 1);
    QList<int> perPage(pages.pageCount, 0);
    for (const LabelSheet::Placed &p : pages.labels) {
        EXPECT_GE(p.rect.top(), 0);
        EXPECT_LE(p.rect.bottom(), a4.height()) << "label split across pages";
        EXPECT_LE(p.rect.right(), a4.width());
        ++perPage[p.page];
    }
    for (int count : perPage)
        EXPECT_GT(count, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("etiquetas.pdf"));
    QSignalSpy written(view, &LabelsView::pdfWritten);
    // The PDF is written asynchronously. pdfWritten's second argument is the page count, which
    // must match the layout and the file's /Type /Page objects; the \b keeps /Pages out of the
    // count.
    view->savePdf(path);
    EXPECT_TRUE(view->isWritingPdf());
    ASSERT_TRUE(written.wait(20000));
    EXPECT_FALSE(view->isWritingPdf());
    const int pdfPages = written.at(0).at(1).toInt();
    EXPECT_EQ(pdfPages, pages.pageCount);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    EXPECT_EQ(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))), pdfPages);
}
