#pragma once

#include <QJsonArray>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class QHBoxLayout;

namespace orvala {
class CommandCatalogue;
class JsonTableModel;
class LoadErrorBox;
class LoadSlot;
class PeriodPicker;
class ReportArea;
class StatCard;
namespace print {
class Report;
}
} // namespace orvala

namespace orvala::sales {

// "Relatórios": four sales reports for a period (orders with totals by
// status, the customer ranking, the ABC curve of products and the sellers'
// performance). Every total, share and class is computed here from the
// rows; the order report fetches every page of the period before it totals.
// The result prints black on white through the report area.
class SalesReportsView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { None, Orders, Customers, Products, Sellers };

    static constexpr int kOrderPage = 500;
    static constexpr int kCustomerLimit = 100;
    static constexpr int kProductLimit = 200;
    static constexpr int kSellerLimit = 100;

    explicit SalesReportsView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    Kind selected() const { return m_kind; }
    void select(Kind kind);
    void generate();
    void clear();
    bool resultShown() const;
    bool isGenerating() const;
    PeriodPicker *period() const { return m_period; }
    JsonTableModel *model() const { return m_model; }
    ReportArea *printArea() const { return m_area; }
    // The printed form of the result shown.
    print::Report printedReport() const;

private:
    void requestOrders(int offset);
    void showResult(Kind kind, const QJsonArray &rows, int total);
    void setBoxes(const QList<std::pair<QString, QString>> &boxes);
    void updateState();

    CommandCatalogue &m_catalogue;
    Kind m_kind = Kind::None;
    QList<QPushButton *> m_cards;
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
    QLabel *m_chips = nullptr;
    QLabel *m_note = nullptr;
    QTableView *m_table = nullptr;
    JsonTableModel *m_model = nullptr;
    QLabel *m_footer = nullptr;
    ReportArea *m_area = nullptr;
    bool m_shown = false;
    // The run in progress: what was asked and what arrived so far.
    Kind m_running = Kind::None;
    QString m_runPeriod;
    QJsonArray m_fetched;
    QStringList m_footerCells;
    QList<std::pair<QString, QString>> m_boxTexts;
};

} // namespace orvala::sales
