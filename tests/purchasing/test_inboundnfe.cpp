/*
 * Exercises the inbound NF-e list and its detail dialog through the harness h. The list sends
 * nfeentrada.listar when the view is built. Opening a row sends nfeentrada.buscar, and the dialog
 * is built from that answer. The manifestations tab sends nfeentrada.manifestacoes only when the
 * tab is opened. The helper open answers the first list request with one row, opens that row and
 * answers its load, so each dialog test starts from a loaded document; the text helpers in
 * inboundnfe are tested on their own.
 */
#include "tests/support/listfixture.h"
#include "ui/purchasing/inboundnfedialog.h"
#include "ui/purchasing/inboundnfetexts.h"
#include "ui/purchasing/inboundnfeview.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/lazytabs.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::purchasing::InboundNfeDialog;
using orvala::purchasing::InboundNfeView;
namespace inboundnfe = orvala::purchasing::inboundnfe;

namespace {

const QString kListar = QStringLiteral("nfeentrada.listar");
const QString kBuscar = QStringLiteral("nfeentrada.buscar");
const QString kManifestacoes = QStringLiteral("nfeentrada.manifestacoes");
// A 44-character access key, a length that shortKey shortens; a 43-character key is shown whole.
const QString kKey = QStringLiteral("35240311222333000181550010000045121123456785");

class InboundNfeTest : public ListFixture
{
protected:
    // Building the view sends the first list request, which tests reach as send 0.
    void SetUp() override
    {
        view = std::make_unique<InboundNfeView>(h.catalogue);
        watchModels(view.get());
    }
    PagedList *list() const { return view->list(); }
    // Opens the dialog of a listed document and answers its load.
    InboundNfeDialog *open(const QJsonObject &document)
    {
        // Send 0 is the list request made at construction. Answering it with id 5 gives openRow(0)
        // a row to open.
        h.ok(0, QJsonObject{{"documentos", QJsonArray{QJsonObject{{"id", 5}}}}, {"total", 1}});
        list()->openRow(0);
        // okLast answers the buscar that openRow just sent. dialog() is read afterwards, so the
        // returned dialog already holds the document.
        h.okLast(kBuscar, QJsonObject{{"documento", document}});
        return view->dialog();
    }

    std::unique_ptr<InboundNfeView> view;
};

} // namespace

TEST(InboundNfeTexts, ShortKeysAndManifestationLabels)
{
    // A 44-character key keeps its first and last four characters with an ellipsis between them. A
    // key one character shorter is left whole, and an empty key shows "—".
    const std::pair<QString, QString> keys[] = {
        {kKey, QStringLiteral("3524…6785")}, {kKey.left(43), kKey.left(43)}, {QString(), QStringLiteral("—")}};
    for (const auto &[key, shownKey] : keys)
        EXPECT_EQ(inboundnfe::shortKey(key), shownKey) << qPrintable(key);
    // Codes map to labels whether they come as numbers or as text. 110111 has no label, so it is
    // shown as its code.
    EXPECT_EQ(inboundnfe::manifestationLabel(QJsonValue(210200)), QStringLiteral("Confirmação da Operação"));
    EXPECT_EQ(inboundnfe::manifestationLabel(QJsonValue(QStringLiteral("210210"))),
              QStringLiteral("Ciência da Operação"));
    EXPECT_EQ(inboundnfe::manifestationLabel(QJsonValue(110111)), QStringLiteral("110111"));
    // Given only a schema, kindOf returns the schema name itself.
    EXPECT_EQ(inboundnfe::kindOf(QJsonObject{{"schema", "resNFe_v1.01.xsd"}}), QStringLiteral("resNFe_v1.01.xsd"));
}

TEST_F(InboundNfeTest, TabsSituationAndDatesShapeTheRequestAndTheRowsShowTheirLabels)
{
    // This list pages with "limite", and its first request carries no tipo_documento.
    EXPECT_EQ(h.params(0), obj(R"({"limite":20,"offset":0})"));
    const std::pair<int, const char *> tabs[] = {{1, "NFe"}, {2, "Evento"}, {3, "outros"}};
    for (const auto &[tab, kind] : tabs) {
        find<QTabBar>(view.get(), "listTabs")->setCurrentIndex(tab);
        EXPECT_EQ(h.lastParams(kListar).value("tipo_documento").toString(), QString::fromLatin1(kind));
    }
    // Combo index 2 adds situacao "Cancelada" while keeping the tipo_documento of the last tab
    // chosen.
    find<QComboBox>(view.get(), "listCombo0")->setCurrentIndex(2);
    EXPECT_EQ(h.lastParams(kListar),
              obj(R"({"limite":20,"offset":0,"tipo_documento":"outros","situacao":"Cancelada"})"));

    // Row 0 fills every field and puts markup in xnome. Row 1 lacks tipo_documento, chave and
    // dh_emissao and has an empty situacao and ultima_manifestacao, so each fallback below can be
    // checked.
    const QJsonArray rows{
        QJsonObject{{"id", 1},
                    {"nsu", "000000000004101"},
                    {"xnome", "<i>Emit</i>"},
                    {"tipo_documento", "NFe"},
                    {"situacao", "Autorizada"},
                    {"valor", "100.5"},
                    {"ultima_manifestacao", 210200},
                    {"chave", kKey}},
        QJsonObject{{"id", 2},
                    {"nsu", 4102},
                    {"schema", "resNFe_v1.01.xsd"},
                    {"situacao", ""},
                    {"valor", 50},
                    {"ultima_manifestacao", ""}},
    };
    h.okLast(kListar, QJsonObject{{"documentos", rows}, {"total", 2}});
    // Markup in a name is shown as literal text, not rendered.
    EXPECT_EQ(cell(list(), 0, "xnome"), QStringLiteral("<i>Emit</i>"));
    EXPECT_EQ(cell(list(), 0, "ultima_manifestacao"), QStringLiteral("Confirmação da Operação"));
    EXPECT_EQ(cell(list(), 1, "ultima_manifestacao"), QStringLiteral("—"));
    EXPECT_EQ(cell(list(), 0, "chave"), QStringLiteral("3524…6785"));
    EXPECT_EQ(cell(list(), 1, "chave"), QStringLiteral("—"));
    // Without tipo_documento, the kind falls back to the schema name.
    EXPECT_EQ(cell(list(), 1, "tipo_documento"), QStringLiteral("resNFe_v1.01.xsd"));
    EXPECT_EQ(cell(list(), 1, "situacao"), QString()); // no badge
    EXPECT_EQ(cell(list(), 1, "dh_emissao"), QStringLiteral("—"));
    EXPECT_EQ(label(view.get(), "listFooter"), QStringLiteral("Total da página (2 documentos)"));
    // The footer sums valor across the page: "100.5" sent as text plus 50 → R$ 150,50.
    EXPECT_EQ(label(view.get(), "listFooterValue"), QStringLiteral("R$ 150,50"));
}

TEST_F(InboundNfeTest, TheDetailShowsTheEventAndTheXmlAsPlainText)
{
    // The XML holds escaped entities, and the viewer must show them exactly as sent.
    const QString xml = QStringLiteral("<nfeProc><xNome>&lt;b&gt;Emit&lt;/b&gt;</xNome></nfeProc>");
    InboundNfeDialog *dialog = open(QJsonObject{{"id", 5},
                                                {"xnome", ""},
                                                {"cnpj", "11222333000181"},
                                                {"tipo_documento", "Evento"},
                                                {"situacao", "Autorizada"},
                                                {"nsu", "000000000004101"},
                                                {"chave", kKey},
                                                {"tipo_evento", "110111"},
                                                {"descr_evento", "Cancelamento"},
                                                {"nprot_evento", ""},
                                                {"valor", "12.5"},
                                                {"xml_descompactado", xml}});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("NF-e de Entrada #5"));
    // With xnome empty, the subtitle falls back to the raw CNPJ, while the tiles show it
    // formatted.
    EXPECT_EQ(label(dialog, "dialogSubtitle"), QStringLiteral("11222333000181"));
    auto *tiles = find<DetailSection>(dialog, "inboundNfeTiles");
    EXPECT_EQ(tiles->value(QStringLiteral("CNPJ")), QStringLiteral("11.222.333/0001-81"));
    // The empty protocol shows as "—".
    EXPECT_EQ(tiles->value(QStringLiteral("Protocolo")), QStringLiteral("—"));
    EXPECT_EQ(label(dialog, "inboundNfeKeyText"), kKey);
    EXPECT_EQ(find<DetailSection>(dialog, "inboundNfeDates")->value(QStringLiteral("Valor")),
              QStringLiteral("R$ 12,50"));
    // The event box's labels, in order, are heading, type, description and date. No event date was
    // sent, so the date shows "—".
    QStringList event;
    for (QLabel *l : find<QFrame>(dialog, "inboundNfeEvent")->findChildren<QLabel *>())
        event << l->text();
    EXPECT_EQ(event, (QStringList{QStringLiteral("Evento"), QStringLiteral("Tipo: 110111"),
                                  QStringLiteral("Descrição: Cancelamento"), QStringLiteral("Data: —")}));
    // The XML starts hidden. The first click shows it and changes the toggle's caption, and the
    // second click restores the caption.
    EXPECT_FALSE(dialog->xmlView()->isVisibleTo(dialog));
    dialog->xmlToggle()->click();
    EXPECT_TRUE(dialog->xmlView()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->xmlToggle()->text(), QStringLiteral("Ocultar XML"));
    EXPECT_EQ(dialog->xmlView()->toPlainText(), xml);
    EXPECT_TRUE(dialog->xmlView()->isReadOnly());
    dialog->xmlToggle()->click();
    EXPECT_EQ(dialog->xmlToggle()->text(), QStringLiteral("Mostrar XML descompactado"));
    EXPECT_EQ(h.count(kManifestacoes), 0); // asked only when its tab opens
}

TEST_F(InboundNfeTest, WithoutEventOrXmlNeitherBoxNorToggleAndWithoutKeyNoManifestationRequest)
{
    InboundNfeDialog *dialog = open(QJsonObject{{"id", 5}, {"xnome", "Emit"}, {"tipo_documento", "NFe"}});
    ASSERT_NE(dialog, nullptr);
    // Without event fields, a key or XML, the event box, the key box and the XML toggle are not
    // created, so each lookup returns nullptr.
    EXPECT_EQ(dialog->findChild<QFrame *>(QStringLiteral("inboundNfeEvent")), nullptr);
    EXPECT_EQ(dialog->findChild<QFrame *>(QStringLiteral("inboundNfeKey")), nullptr);
    EXPECT_EQ(dialog->xmlToggle(), nullptr);
    // Without a key, opening the manifestations tab sends nothing and shows the empty message
    // directly.
    dialog->tabs()->tabs()->setCurrentIndex(InboundNfeDialog::Manifestacoes);
    EXPECT_EQ(h.count(kManifestacoes), 0);
    EXPECT_EQ(label(dialog, "inboundNfeNoManifestations"),
              QStringLiteral("Nenhuma manifestação enviada para esta chave."));
}

TEST_F(InboundNfeTest, ManifestationsAreAskedOnOpeningAgainWhileEmptyAndColouredByReturnCode)
{
    InboundNfeDialog *dialog = open(QJsonObject{{"id", 5}, {"xnome", "Emit"}, {"chave", kKey}});
    ASSERT_NE(dialog, nullptr);
    QTabBar *tabs = dialog->tabs()->tabs();
    tabs->setCurrentIndex(InboundNfeDialog::Manifestacoes);
    // The manifestation request carries the document's key.
    EXPECT_EQ(h.lastParams(kManifestacoes).value("chave").toString(), kKey);
    // A refusal with an empty message is shown as "Erro".
    h.refuse(h.indexOf(kManifestacoes), QString());
    EXPECT_EQ(label(dialog, "detailError"), QStringLiteral("Erro"));
    // Leaving and reopening the tab after a failure asks again, which brings the count to 2.
    tabs->setCurrentIndex(InboundNfeDialog::Detalhe);
    tabs->setCurrentIndex(InboundNfeDialog::Manifestacoes);
    EXPECT_EQ(h.count(kManifestacoes), 2);
    h.okLast(kManifestacoes, QJsonObject{{"manifestacoes", QJsonArray{}}});
    EXPECT_EQ(label(dialog, "inboundNfeNoManifestations"),
              QStringLiteral("Nenhuma manifestação enviada para esta chave."));
    tabs->setCurrentIndex(InboundNfeDialog::Detalhe);
    tabs->setCurrentIndex(InboundNfeDialog::Manifestacoes);
    EXPECT_EQ(h.count(kManifestacoes), 3); // the last answer was empty
    h.okLast(kManifestacoes,
             QJsonObject{{"manifestacoes",
                          QJsonArray{QJsonObject{{"tipo_manifestacao", "210210"},
                                                 {"status_retorno", 135},
                                                 {"motivo", "<b>ok</b>"},
                                                 {"data_envio", "2024-03-06 10:00:00"}},
                                     QJsonObject{{"tipo_manifestacao", "210200"}, {"status_retorno", "573"}}}}});
    auto *table = find<QTableView>(dialog, "inboundNfeManifestations");
    ASSERT_NE(table, nullptr);
    const auto *model = static_cast<const JsonTableModel *>(table->model());
    EXPECT_EQ(cell(model, 0, "tipo_manifestacao"), QStringLiteral("Ciência da Operação"));
    EXPECT_EQ(cell(model, 0, "motivo"), QStringLiteral("<b>ok</b>"));
    // No protocolo field was sent, so that cell shows "—".
    EXPECT_EQ(cell(model, 1, "protocolo"), QStringLiteral("—"));
    // Column 1 is toned by status_retorno: 135 sent as a number is Success, and "573" sent as text
    // is Danger.
    EXPECT_EQ(model->data(model->index(0, 1), JsonTableModel::ToneRole).toInt(), int(Tone::Success));
    EXPECT_EQ(model->data(model->index(1, 1), JsonTableModel::ToneRole).toInt(), int(Tone::Danger));
    tabs->setCurrentIndex(InboundNfeDialog::Detalhe);
    tabs->setCurrentIndex(InboundNfeDialog::Manifestacoes);
    EXPECT_EQ(h.count(kManifestacoes), 3); // kept once there are some
}

TEST_F(InboundNfeTest, AFailedLoadIsShownInsideTheDialog)
{
    h.ok(0, QJsonObject{{"documentos", QJsonArray{QJsonObject{{"id", 5}}}}, {"total", 1}});
    list()->openRow(0);
    // A refused load puts the server's message inside the dialog, and no tabs are built.
    h.refuse(h.indexOf(kBuscar), QStringLiteral("Documento não encontrado"));
    EXPECT_EQ(label(view->dialog(), "loadErrorText"), QStringLiteral("Documento não encontrado"));
    EXPECT_EQ(view->dialog()->tabs(), nullptr);
}
