#pragma once

#include <QJsonArray>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace orvala {
class CommandCatalogue;
class JsonTableModel;
class LoadErrorBox;
class LoadSlot;
class PeriodPicker;
class ReportArea;
class ServerAnswer;
class StatCard;
namespace print {
class Report;
}
} // namespace orvala

namespace orvala::inventory {

// "Relatórios" of Inventory: the movements and the finished entry and exit
// documents of a period, the stock position with its ABC classes (computed
// here from every active product and its balance), and the critical items.
// The result shows as figure cards and a table and prints black on white
// through the report area.
class InventoryReportsView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { None, Movements, Position, Critical, Documents };

    static constexpr int kListLimit = 500;
    static constexpr int kProductPage = 500;
    // The stock position reads at most this many products (ten pages); the
    // balances go in chunks the server takes at once.
    static constexpr int kPositionCap = 5000;
    static constexpr int kBalanceChunk = 1000;

    explicit InventoryReportsView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    Kind selected() const { return m_kind; }
    void select(Kind kind);
    void generate();
    void clear();
    bool resultShown() const;
    bool isGenerating() const;
    PeriodPicker *period() const { return m_period; }
    JsonTableModel *model() const { return m_model; }
    ReportArea *printArea() const { return m_area; }
    QString errorText() const;
    // The figure cards shown: label and value.
    QList<std::pair<QString, QString>> boxes() const { return m_boxTexts; }
    QString noteText() const;
    QString footerText() const;
    // The printed form of the result shown.
    print::Report printedReport() const;

private:
    // Whether a list answer carries `field`; else the load fails with "Erro".
    bool requireList(const ServerAnswer &answer, const QString &field);
    void requestProducts(int page);
    void requestBalances(int from);
    void showResult(Kind kind, const QJsonArray &rows, int total);
    void setBoxes(const QList<std::pair<QString, QString>> &boxes);
    void updateState();

    CommandCatalogue &m_catalogue;
    Kind m_kind = Kind::None;
    QList<QPushButton *> m_cards;
    QWidget *m_actions = nullptr;
    QWidget *m_periodPanel = nullptr;
    PeriodPicker *m_period = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_generate = nullptr;
    LoadSlot *m_slot = nullptr;
    LoadErrorBox *m_errorBox = nullptr;
    QWidget *m_result = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_periodText = nullptr;
    QHBoxLayout *m_boxRow = nullptr;
    QList<StatCard *> m_boxes;
    QLabel *m_note = nullptr;
    QTableView *m_table = nullptr;
    JsonTableModel *m_model = nullptr;
    QLabel *m_footer = nullptr;
    ReportArea *m_area = nullptr;
    bool m_shown = false;
    // The run in progress.
    QString m_runPeriod;
    QJsonArray m_products;
    int m_productTotal = 0;
    QJsonArray m_balances;
    QStringList m_footerCells;
    QList<std::pair<QString, QString>> m_boxTexts;
};

} // namespace orvala::inventory
