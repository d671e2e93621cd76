// The product catalogue views against a scripted session: the list's
// requests and deactivation, the editor's record, save and photo, the
// balance adjustment, and the pure parts (normalisation, formats, photo
// preparation) as tables.

#include "tests/support/listfixture.h"
#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/producteditor.h"
#include "ui/inventory/productphoto.h"
#include "ui/inventory/productrecord.h"
#include "ui/inventory/productstockpanel.h"
#include "ui/inventory/productsview.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/toasthost.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::inventory;

namespace {

// A list row with an empty barcode and no saldo_total key; ativo sets staprod so inactive rows can
// be made.
QJsonObject product(int cod, const QString &nome, bool ativo = true)
{
    return QJsonObject{{"cod", cod},      {"nome", nome},   {"codbrras", ""},       {"gruponome", "Bebidas"},
                       {"undnome", "UN"}, {"vlrvnd", 12.5}, {"vlrcustounit", 8.25}, {"staprod", ativo}};
}

QJsonObject page(const QJsonArray &rows, int total)
{
    return QJsonObject{{"items", rows}, {"total", total}};
}

// Fixture that builds the products view inside a shown window with a toast host, which the window
// deletes when the fixture ends.
class ProductsTest : public ListFixture
{
protected:
    void SetUp() override
    {
        window.resize(1280, 800);
        toasts = new ToastHost(&window);
        view = new ProductsView(h.catalogue, toasts, &window);
        view->resize(1200, 700);
        window.show();
        watchModels(view);
    }
    PagedList *list() const { return view->list(); }

    QWidget window;
    ToastHost *toasts = nullptr;
    ProductsView *view = nullptr;
};

TEST_F(ProductsTest, AsksPageByPageWithTheStatusFilterAndATrimmedSearch)
{
    QJsonObject sent = h.lastParams(QStringLiteral("produto.listar"));
    // The first request asks for 25 a page and sends somente_ativos true.
    EXPECT_EQ(sent, (QJsonObject{{"pagina", 1}, {"limite", 25}, {"somente_ativos", true}}));
    QJsonArray rows;
    for (int i = 1; i <= 25; ++i)
        rows.append(product(i, QStringLiteral("Produto %1").arg(i)));
    // Row 0 is replaced by a product with no balance key: its missing saldo_total shows 0 and its
    // empty barcode shows a dash.
    QJsonObject missing = product(26, QStringLiteral("Sem saldo"));
    rows[0] = missing;
    h.okLast(QStringLiteral("produto.listar"), page(rows, 60));
    EXPECT_EQ(cell(list(), 0, QStringLiteral("saldo_total")), QStringLiteral("0"));
    EXPECT_EQ(cell(list(), 0, QStringLiteral("codbrras")), QStringLiteral("—"));
    EXPECT_EQ(cell(list(), 0, QStringLiteral("staprod")), QStringLiteral("Ativo"));
    // 60 rows at 25 a page is three pages.
    EXPECT_EQ(list()->pageCount(), 3);

    list()->loadPage(1);
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")).value(u"pagina").toInt(), 2);
    h.okLast(QStringLiteral("produto.listar"), page(rows, 60));

    auto *search = find<QLineEdit>(list(), "listSearch");
    ASSERT_TRUE(search);
    const int before = h.count(QStringLiteral("produto.listar"));
    // A blank search trims to nothing and sends no busca key, while a padded word is trimmed and
    // restarts the list at page 1.
    search->setText(QStringLiteral("   "));
    settle();
    EXPECT_FALSE(h.lastParams(QStringLiteral("produto.listar")).contains(u"busca"));
    search->setText(QStringLiteral("  açúcar "));
    settle();
    sent = h.lastParams(QStringLiteral("produto.listar"));
    EXPECT_EQ(sent.value(u"busca").toString(), QStringLiteral("açúcar"));
    EXPECT_EQ(sent.value(u"pagina").toInt(), 1);
    EXPECT_GT(h.count(QStringLiteral("produto.listar")), before);

    list()->setCurrentTab(QStringLiteral("todos"));
    settle();
    EXPECT_FALSE(h.lastParams(QStringLiteral("produto.listar")).value(u"somente_ativos").toBool(true));
}

TEST_F(ProductsTest, DeactivationAsksShowsTheRowBusyAndReloadsOrSaysWhy)
{
    // The name contains markup so the confirmation text can be checked to quote it exactly as
    // stored.
    h.okLast(QStringLiteral("produto.listar"), page(QJsonArray{product(7, QStringLiteral("Café <b>forte</b>")),
                                                               product(8, QStringLiteral("Inativo"), false)},
                                                    2));
    // The inactive row offers no deactivate action.
    EXPECT_FALSE(list()->runAction(QStringLiteral("deactivate"), 1)); // no button on inactive products
    ASSERT_TRUE(list()->runAction(QStringLiteral("deactivate"), 0));
    QString question;
    ASSERT_TRUE(answerConfirmation(list(), true, &question));
    EXPECT_EQ(question, QStringLiteral("Desativar o produto \"Café <b>forte</b>\"?"));
    // Deactivation sends the product code with permanente false.
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.excluir")), (QJsonObject{{"cod", 7}, {"permanente", false}}));
    // While the request is out, the row counts as busy and a second deactivation is turned away.
    EXPECT_TRUE(view->isDeactivating(7));
    EXPECT_FALSE(list()->runAction(QStringLiteral("deactivate"), 0)); // busy
    // The refusal clears the busy mark, and its message becomes a toast.
    h.refuse(h.indexOf(QStringLiteral("produto.excluir")), QStringLiteral("Produto 7 não encontrado"));
    EXPECT_FALSE(view->isDeactivating(7));
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Produto 7 não encontrado")));

    const int loads = h.count(QStringLiteral("produto.listar"));
    // Calling deactivate directly skips the question. Success reloads the page once, and a
    // transport failure toasts the generic error.
    view->deactivate(product(7, QStringLiteral("x")));
    h.okLast(QStringLiteral("produto.excluir"));
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), loads + 1); // the page reloads
    view->deactivate(product(7, QStringLiteral("x")));
    h.fail(h.indexOf(QStringLiteral("produto.excluir")));
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Erro ao desativar produto")));
}

TEST(ProductRecord, MissingFieldsTakeTheNewProductValueAndUnknownOnesAreDropped)
{
    // The loaded record starts from the new-product defaults and takes each known key present in
    // the input. Null counts as absent, so a null staprod becomes true; the unknown extra key is
    // dropped, leaving exactly the default record's keys.
    const QJsonObject loaded = normaliseProductRecord(
        QJsonObject{{"nome", "Arroz"}, {"codund", 3}, {"staprod", QJsonValue::Null}, {"extra", "x"}, {"vlrvnd", 9.9}});
    struct Case
    {
        const char *field;
        QJsonValue expected;
    };
    const Case cases[] = {
        {"nome", "Arroz"},   {"codund", 3},    {"vlrvnd", 9.9},   {"staprod", true}, // null → default
        {"vlrcustounit", 0}, {"multemp", "T"}, {"ctrlstq", true}, {"stqngtv", "N"},
        {"undcnv", 1},       {"tipitns", "P"}, {"img", ""},       {"codtrib", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loaded.value(QLatin1String(c.field)), c.expected) << c.field;
    EXPECT_FALSE(loaded.contains(u"extra"));
    EXPECT_EQ(loaded.keys(), defaultProductRecord().keys());
}

TEST(InventoryFormats, QuantitiesIntegersPercentsAndBalanceTones)
{
    // Quantities keep up to three decimals in pt-BR form, so 1234.5678 becomes 1.234,568, and a
    // tiny negative prints as 0 with no minus sign. Integers round to whole numbers and percents
    // to one decimal. A positive balance is success, a negative one warning and zero danger,
    // unless the muted variant is used.
    EXPECT_EQ(format::quantity(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(format::quantity(1234.5678), QStringLiteral("1.234,568"));
    EXPECT_EQ(format::quantity(-0.0001), QStringLiteral("0"));
    EXPECT_EQ(format::integer(1234.6), QStringLiteral("1.235"));
    EXPECT_EQ(format::percent(12.345), QStringLiteral("12,3%"));
    EXPECT_EQ(format::balanceTone(1), Tone::Success);
    EXPECT_EQ(format::balanceTone(-1), Tone::Warning);
    EXPECT_EQ(format::balanceTone(0), Tone::Danger);
    EXPECT_EQ(format::balanceToneMutedZero(0), Tone::Muted);
}

TEST(AdjustmentPreview, ReadsThePtBrNumberAndNamesTheDirection)
{
    struct Case
    {
        QString typed;
        std::optional<double> current;
        std::optional<QString> text;
    };
    // The preview compares the typed target with the current total: 12,5 against 10 is +2,5, an
    // entry, and 3 against 10 is -7, an exit. A 0.00005 gap still counts as already correct, while
    // trailing letters, an empty field or an unknown total give no preview at all.
    const Case cases[] = {
        {QStringLiteral("12,5"), 10.0, QStringLiteral("Ajuste: +2,5 (↑ entrada)")},
        {QStringLiteral("1.234,5"), 0.0, QStringLiteral("Ajuste: +1.234,5 (↑ entrada)")},
        {QStringLiteral("3"), 10.0, QStringLiteral("Ajuste: -7 (↓ saída)")},
        {QStringLiteral("10"), 10.00005, QStringLiteral("✓ Saldo já está correto")},
        {QStringLiteral("12abc"), 10.0, std::nullopt},
        {QStringLiteral(""), 10.0, std::nullopt},
        {QStringLiteral("5"), std::nullopt, std::nullopt}, // current total not known yet
    };
    for (const Case &c : cases) {
        const auto preview = adjustmentPreview(c.typed, c.current);
        ASSERT_EQ(preview.has_value(), c.text.has_value()) << qPrintable(c.typed);
        if (preview) {
            EXPECT_EQ(preview->text, *c.text) << qPrintable(c.typed);
        }
    }
}

// Image files for the photo cases.
class PhotoFiles
{
public:
    // Writes a solid image, opaque blue or fully transparent, in the given format into the
    // temporary directory and returns its path; the files go with the directory when the object is
    // destroyed.
    QString image(const char *name, int width, int height, const char *format, bool transparent = false)
    {
        QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(transparent ? QColor(0, 0, 0, 0) : QColor(30, 90, 200));
        const QString path = dir.filePath(QLatin1String(name));
        image.save(path, format);
        return path;
    }
    // Writes raw bytes under any file name, so the extension need not match the content.
    QString bytes(const char *name, const QByteArray &content)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // A PNG whose header claims width × height, with no pixels behind it.
    QString hugePng(int width, int height)
    {
        // Appends v with the most significant byte first, the big-endian order PNG uses for
        // lengths and sizes.
        auto put32 = [](QByteArray &to, quint32 v) {
            for (int i = 3; i >= 0; --i)
                to.append(char((v >> (8 * i)) & 0xff));
        };
        // Each chunk is its length, type and data followed by a bitwise CRC-32 over type plus
        // data, so a reader accepts the header and reaches the claimed size.
        auto chunk = [&put32](QByteArray &file, const QByteArray &type, const QByteArray &data) {
            const QByteArray body = type + data;
            quint32 crc = 0xffffffffu;
            for (const char c : body) {
                crc ^= quint8(c);
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
            }
            put32(file, quint32(data.size()));
            file.append(body);
            put32(file, crc ^ 0xffffffffu);
        };
        QByteArray header;
        put32(header, quint32(width));
        put32(header, quint32(height));
        header.append(QByteArray::fromHex("0802000000")); // 8-bit RGB
        QByteArray file = QByteArray::fromHex("89504e470d0a1a0a");
        chunk(file, "IHDR", header);
        // An empty IDAT leaves no pixel data behind the header's size.
        chunk(file, "IDAT", QByteArray());
        chunk(file, "IEND", QByteArray());
        return bytes("huge.png", file);
    }
    QTemporaryDir dir;
};

// Decodes whatever follows the first comma of the data URL as base64 JPEG; a URL without valid
// data yields a null image.
QImage decoded(const QString &dataUrl)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(dataUrl.mid(dataUrl.indexOf(u',') + 1).toLatin1()), "JPEG");
    return image;
}

TEST(ProductPhoto, ScalesToFourHundredOnWhiteAndRefusesWhatIsNotAnImage)
{
    PhotoFiles files;
    struct Case
    {
        QString path;
        QSize size;    // of the result; empty for a refusal
        QString error; // of a refusal
    };
    const QByteArray png = [&] {
        QFile f(files.image("ok.png", 60, 60, "PNG"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Images fit within 400 on the longer side and keep their ratio: 1200 × 800 scales by 1/3 to
    // 400 × 266.67, which rounds to 267, and 500 × 1000 halves to 200 × 400. A 300 × 200 image is
    // already inside and is not enlarged.
    const Case cases[] = {
        {files.image("wide.jpg", 1200, 800, "JPEG"), QSize(400, 267), {}},
        {files.image("tall.png", 500, 1000, "PNG"), QSize(200, 400), {}},
        {files.image("small.png", 300, 200, "PNG"), QSize(300, 200), {}},
        {files.image("wide.webp", 600, 300, "WEBP"), QSize(400, 200), {}},
        {files.bytes("text.jpg", "isto não é uma imagem"), {}, QStringLiteral("Erro ao processar imagem")},
        {files.bytes("empty.png", QByteArray()), {}, QStringLiteral("Erro ao processar imagem")},
        {files.bytes("truncated.png", png.left(png.size() / 2)), {}, QStringLiteral("Erro ao processar imagem")},
        {files.hugePng(20000, 20000), {}, QStringLiteral("Imagem muito grande")},
        {files.dir.filePath(QStringLiteral("absent.png")), {}, QStringLiteral("Erro ao processar imagem")},
    };
    for (const Case &c : cases) {
        const PreparedPhoto photo = preparePhoto(c.path);
        // An empty expected size marks a refusal case.
        if (c.size.isEmpty()) {
            EXPECT_TRUE(photo.dataUrl.isEmpty()) << qPrintable(c.path);
            EXPECT_EQ(photo.error, c.error) << qPrintable(c.path);
            continue;
        }
        ASSERT_TRUE(photo.dataUrl.startsWith(QStringLiteral("data:image/jpeg;base64,"))) << qPrintable(c.path);
        EXPECT_EQ(decoded(photo.dataUrl).size(), c.size) << qPrintable(c.path);
    }
    // Transparent parts land on white.
    const PreparedPhoto clear = preparePhoto(files.image("clear.png", 50, 50, "PNG", true));
    // The centre of a fully transparent input must come out near white; each channel is only
    // checked above 245 because JPEG encoding is lossy.
    const QColor pixel = decoded(clear.dataUrl).pixelColor(25, 25);
    EXPECT_GT(pixel.red(), 245);
    EXPECT_GT(pixel.green(), 245);
    EXPECT_GT(pixel.blue(), 245);
}

class EditorTest : public ListFixture
{
protected:
    // A zero close delay lets the editor hide right after a successful save, and -1 restores the
    // static setting for other suites.
    void SetUp() override { ProductEditor::setCloseDelayForTesting(0); }
    void TearDown() override { ProductEditor::setCloseDelayForTesting(-1); }

    // Builds and shows the editor, then answers its four lookups with units 3 and 4 and empty
    // categories, makers and price tables, so only the product load is left to each test.
    std::unique_ptr<ProductEditor> open(qint64 cod)
    {
        auto editor = std::make_unique<ProductEditor>(h.catalogue, cod);
        editor->show();
        watchModels(editor.get());
        const QJsonObject units{
            {"items", QJsonArray{QJsonObject{{"cod", 3}, {"nome", "UN"}}, QJsonObject{{"cod", 4}, {"nome", "KG"}}}}};
        h.okLast(QStringLiteral("produto.listarunidades"), units);
        h.okLast(QStringLiteral("produto.listarcategorias"), QJsonObject{{"items", QJsonArray()}});
        h.okLast(QStringLiteral("produto.listarfabricantes"), QJsonObject{{"items", QJsonArray()}});
        h.okLast(QStringLiteral("tbprc.listar"), QJsonObject{{"items", QJsonArray()}});
        return editor;
    }
};

TEST_F(EditorTest, AFailedLoadLeavesOnlyCancelAndALoadedRecordIsSentWhole)
{
    auto editor = open(42);
    ASSERT_EQ(h.lastParams(QStringLiteral("produto.obter")).value(u"cod").toInt(), 42);
    // A refused load disables save, leaves cancel enabled and shows the load error.
    h.refuse(h.indexOf(QStringLiteral("produto.obter")), QString());
    EXPECT_FALSE(editor->submitButton()->isEnabled());
    EXPECT_TRUE(editor->cancelButton()->isEnabled());
    EXPECT_EQ(editor->errorText(), QStringLiteral("Erro ao carregar produto"));

    // retry asks for the product again.
    editor->recordSlot()->retry();
    // A record without its status, price, cost or unit keeps the defaults:
    // saving it does not deactivate the product.
    h.okLast(QStringLiteral("produto.obter"),
             QJsonObject{{"produto", QJsonObject{{"nome", "Feijão"}, {"codund", 3}, {"codtrib", 9}, {"x", 1}}}});
    EXPECT_TRUE(editor->submitButton()->isEnabled());
    editor->save();
    ASSERT_EQ(h.count(QStringLiteral("produto.alterar")), 1);
    const QJsonObject sent = h.lastParams(QStringLiteral("produto.alterar"));
    EXPECT_EQ(sent.value(u"cod").toInt(), 42);
    EXPECT_EQ(sent.value(u"staprod"), QJsonValue(true));
    EXPECT_EQ(sent.value(u"codtrib").toInt(), 9); // carried unchanged
    EXPECT_EQ(sent.value(u"multemp").toString(), QStringLiteral("T"));
    // The unknown key x is dropped, and nothing is added beyond the default record's keys plus
    // cod, hence the size + 1.
    EXPECT_FALSE(sent.contains(u"x"));
    EXPECT_EQ(sent.size(), defaultProductRecord().size() + 1);
    editor->save(); // Enter during the save: nothing more
    EXPECT_EQ(h.count(QStringLiteral("produto.alterar")), 1);
    // The server's message is shown and the editor stays open.
    h.refuse(h.indexOf(QStringLiteral("produto.alterar")), QStringLiteral("Código de barras já usado no produto #5"));
    EXPECT_EQ(editor->errorText(), QStringLiteral("Código de barras já usado no produto #5"));
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(EditorTest, ANewProductIsCheckedSavedOnceWithItsPhotoAndTheListIsTold)
{
    auto editor = open(0);
    // A new product, code 0, asks for no record.
    EXPECT_EQ(h.count(QStringLiteral("produto.obter")), 0);
    // Checks run in order, name then output unit, and nothing is sent while either fails.
    editor->save();
    EXPECT_EQ(editor->errorText(), QStringLiteral("Nome é obrigatório"));
    find<QLineEdit>(editor.get(), "productNome")->setText(QStringLiteral("Sabão"));
    editor->save();
    EXPECT_EQ(editor->errorText(), QStringLiteral("Unidade de saída é obrigatória"));
    EXPECT_EQ(h.count(QStringLiteral("produto.novo")), 0);
    find<LookupSelect>(editor.get(), "productUnidade")->setValue(4);

    PhotoFiles files;
    editor->choosePhotoFile(files.image("p.jpg", 1200, 800, "JPEG"));
    // Photo preparation finishes asynchronously; the loop waits up to 200 short settles for it.
    for (int i = 0; i < 200 && editor->isPreparingPhoto(); ++i)
        settle(5);
    ASSERT_FALSE(editor->isPreparingPhoto());
    const QString img = editor->record().value(u"img").toString();
    ASSERT_TRUE(img.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    EXPECT_EQ(h.count(QStringLiteral("produto.salvarfoto")), 0); // not before the product exists

    bool told = false;
    QObject::connect(editor.get(), &ProductEditor::saved, [&told] { told = true; });
    editor->save();
    // The new product goes out with the photo inline and without cod. Once the answer brings cod
    // 77, the photo is also saved under that code, saved is emitted and the editor closes, with
    // only one produto.novo sent.
    const QJsonObject sent = h.lastParams(QStringLiteral("produto.novo"));
    EXPECT_EQ(sent.value(u"codund").toInt(), 4);
    EXPECT_EQ(sent.value(u"img").toString(), img);
    EXPECT_FALSE(sent.contains(u"cod"));
    h.answer(h.indexOf(QStringLiteral("produto.novo")),
             Result<QJsonValue>::success(QJsonObject{{"status", "ok"}, {"data", QJsonObject{{"cod", 77}}}}));
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.salvarfoto")), (QJsonObject{{"cod", 77}, {"img", img}}));
    settle(10);
    EXPECT_TRUE(told);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(h.count(QStringLiteral("produto.novo")), 1);
}

TEST_F(EditorTest, ThePhotoOfAnExistingProductIsSentAtOnceAndABadFileSaysSo)
{
    auto editor = open(5);
    h.okLast(QStringLiteral("produto.obter"), QJsonObject{{"produto", QJsonObject{{"nome", "X"}, {"codund", 3}}}});
    PhotoFiles files;
    // For an existing product, a bad file shows the processing error and sends nothing. A good
    // file is sent straight away under cod 5, and removing the photo sends an empty img.
    editor->choosePhotoFile(files.bytes("bad.png", "nada"));
    for (int i = 0; i < 200 && editor->isPreparingPhoto(); ++i)
        settle(5);
    EXPECT_EQ(editor->errorText(), QStringLiteral("Erro ao processar imagem"));
    EXPECT_EQ(h.count(QStringLiteral("produto.salvarfoto")), 0);

    editor->choosePhotoFile(files.image("ok.png", 80, 80, "PNG"));
    for (int i = 0; i < 200 && editor->isPreparingPhoto(); ++i)
        settle(5);
    ASSERT_EQ(h.count(QStringLiteral("produto.salvarfoto")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.salvarfoto")).value(u"cod").toInt(), 5);
    h.okLast(QStringLiteral("produto.salvarfoto"));
    EXPECT_EQ(editor->successText(), QStringLiteral("Foto salva!"));
    editor->removePhoto();
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.salvarfoto")), (QJsonObject{{"cod", 5}, {"img", ""}}));
}

TEST_F(EditorTest, TheStockTabLoadsOnEachVisitAndTheAdjustmentSendsTheDesiredBalance)
{
    auto editor = open(9);
    h.okLast(QStringLiteral("produto.obter"), QJsonObject{{"produto", QJsonObject{{"nome", "X"}, {"codund", 3}}}});
    // The balance is not asked until the stock tab is shown, and then it goes out with codlcstq 0.
    EXPECT_EQ(h.count(QStringLiteral("estoque.saldo")), 0);
    editor->tabs()->setCurrentIndex(ProductEditor::Estoque);
    ASSERT_EQ(h.count(QStringLiteral("estoque.saldo")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.saldo")), (QJsonObject{{"codprd", 9}, {"codlcstq", 0}}));
    ProductStockPanel *stock = editor->stockPanel();
    h.okLast(QStringLiteral("estoque.saldo"),
             QJsonObject{
                 {"saldo_total", 10},
                 {"por_local",
                  QJsonArray{QJsonObject{
                      {"codlcstq", 1}, {"locnome", ""}, {"total_entrada", 12}, {"total_saida", 2}, {"saldo", 10}}}}});
    // The total comes from saldo_total, with one entry per element of por_local.
    EXPECT_EQ(label(stock, "stockTotal"), QStringLiteral("10"));
    EXPECT_EQ(stock->locations().size(), 1);

    // Apply is disabled before anything is typed.
    EXPECT_FALSE(stock->applyButton()->isEnabled());
    // Trailing letters make the value invalid, so apply stops with an error and sends nothing.
    stock->desiredField()->setText(QStringLiteral("12abc"));
    stock->apply();
    EXPECT_EQ(stock->errorText(), QStringLiteral("Informe um valor numérico válido"));
    EXPECT_EQ(h.count(QStringLiteral("estoque.ajustarsaldo")), 0);

    QTest::keyClicks(stock->desiredField(), QStringLiteral("x")); // editing clears the lines
    EXPECT_TRUE(stock->errorText().isEmpty());
    // A target equal to the current 10 previews as already correct, yet apply still sends it; a
    // refusal with no message falls back to the generic error.
    stock->desiredField()->setText(QStringLiteral("10"));
    EXPECT_EQ(stock->previewText(), QStringLiteral("✓ Saldo já está correto"));
    stock->apply(); // still sent: the server decides
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.ajustarsaldo")), (QJsonObject{{"codprd", 9}, {"slddesejado", 10}}));
    h.refuse(h.indexOf(QStringLiteral("estoque.ajustarsaldo")), QString());
    EXPECT_EQ(stock->errorText(), QStringLiteral("Erro ao ajustar saldo"));

    // 1.234,5 is read as 1234.5, and a motive adds the motivo key; while the request is out, the
    // button reads Ajustando....
    stock->desiredField()->setText(QStringLiteral("1.234,5"));
    stock->motiveField()->setText(QStringLiteral("Inventário físico"));
    stock->apply();
    EXPECT_EQ(stock->applyButton()->text(), QStringLiteral("Ajustando..."));
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.ajustarsaldo")),
              (QJsonObject{{"codprd", 9}, {"slddesejado", 1234.5}, {"motivo", "Inventário físico"}}));
    // On success the server's message shows, the field empties and the balance is fetched again as
    // the second saldo request.
    h.answer(h.indexOf(QStringLiteral("estoque.ajustarsaldo")),
             Result<QJsonValue>::success(QJsonObject{{"status", "ok"}, {"message", "Saldo ajustado com sucesso!"}}));
    EXPECT_EQ(stock->successText(), QStringLiteral("Saldo ajustado com sucesso!"));
    EXPECT_TRUE(stock->desiredField()->text().isEmpty());
    EXPECT_EQ(h.count(QStringLiteral("estoque.saldo")), 2); // reloaded

    // Leaving the stock tab and coming back fetches the balance again, the third request.
    editor->tabs()->setCurrentIndex(ProductEditor::Geral);
    editor->tabs()->setCurrentIndex(ProductEditor::Estoque);
    EXPECT_EQ(h.count(QStringLiteral("estoque.saldo")), 3);
}

} // namespace
