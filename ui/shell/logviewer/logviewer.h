#pragma once

#include "ui/services/clientlog.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVariantAnimation;

namespace orvala {

class CommandBridge;
class LogLineModel;

// "Diagnóstico — Logs OrvalaERP": the native core's log of the server link
// and the interface's own client log, live, on two tabs, with a filter,
// auto-scroll, download as a text file and clear. Always dark and
// monospaced, whatever the theme.
//
// While shown, it reads the native log every two seconds and follows the
// client log as entries arrive; both lists only gain the new lines (and lose
// the ones the logs dropped), so thousands of lines stay cheap to follow.
class LogViewer : public QWidget
{
    Q_OBJECT

public:
    enum class Tab { Native = 0, Client = 1 };

    static constexpr int kPollIntervalMs = 2000;
    // Auto-scroll turns off when the operator leaves the end by this much.
    static constexpr int kAutoScrollDistancePx = 40;
    static constexpr int kSmoothScrollMs = 150;

    // Chooses the file a log is saved to; an empty text cancels.
    using SaveFileChooser = std::function<QString(const QString &suggestedName)>;

    LogViewer(CommandBridge &bridge, ClientLog &log, QWidget *parent = nullptr);
    ~LogViewer() override;

    void setPollInterval(int ms);
    int pollInterval() const { return m_poll.interval(); }
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }

    Tab activeTab() const { return m_activeTab; }
    void setActiveTab(Tab tab);
    void setFilter(const QString &text);
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);

    LogLineModel *nativeModel() const { return m_nativeModel; }
    LogLineModel *clientModel() const { return m_clientModel; }
    QListView *listOf(Tab tab) const;

    // Reads both logs again (the refresh button).
    void refresh();
    // The active tab's whole list, unfiltered, as the downloaded file holds it.
    QString downloadText() const;
    // Asks where to save and writes the file off the UI thread.
    void download();
    // Empties the client log, the native log and both lists.
    void clearLogs();
    // Shows the whole text of the active tab's row `row` in a window of its
    // own (a double-click or Enter on the row); rows show a preview of long
    // lines.
    void showWholeLine(int row);

Q_SIGNALS:
    void backRequested();
    // A download finished: the file written, or the error text.
    void downloadFinished(bool ok, const QString &pathOrError);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QListView *buildList(LogLineModel *model, const char *objectName);
    void start();
    void stop();
    void pollNative();
    void applyNative(const QStringList &lines);
    void syncClient();
    void operatorScrolled(QListView *list);
    void listsChanged();
    void scrollToEnd(QListView *list, bool smoothly);
    void updateCounts();

    CommandBridge &m_bridge;
    ClientLog &m_log;
    LogLineModel *m_nativeModel = nullptr;
    LogLineModel *m_clientModel = nullptr;
    QStringList m_nativeLines;
    QList<LogEntry> m_clientEntries;

    QTimer m_poll;
    QTimer m_clientSync; // gathers a burst of client entries into one update
    std::function<void()> m_unsubscribe;
    bool m_pollInFlight = false;
    bool m_clearPending = false;
    quint64 m_clearGeneration = 0;

    Tab m_activeTab = Tab::Native;
    bool m_autoScroll = true;
    SaveFileChooser m_chooseFile;

    QLineEdit *m_filter = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QListView *m_nativeList = nullptr;
    QListView *m_clientList = nullptr;
    QLabel *m_nativeEmpty = nullptr;
    QLabel *m_clientEmpty = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_autoScrollButton = nullptr;
    QPointer<QVariantAnimation> m_scrollAnimation;
};

} // namespace orvala
