/*
 * Shows two logs on two tabs: the native log read through CommandBridge and the client log held by
 * ClientLog, each in a QListView over its own LogLineModel. While the widget is shown, a timer
 * polls the native log, and each new client entry schedules a zero-delay sync. Both paths go
 * through follow, which compares the last reading with the new one via planSync and then trims,
 * appends or replaces model rows. listsChanged then refreshes the counts, the empty labels and
 * auto-scroll. Clearing bumps a generation that discards native reads started earlier, and a
 * download writes the active tab's last reading on a worker thread.
 */
#include "ui/shell/logviewer/logviewer.h"

#include "core/bridge/commandbridge.h"
#include "core/files/privatefile.h"
#include "ui/services/whenready.h"
#include "ui/shell/logviewer/loglinedelegate.h"
#include "ui/shell/logviewer/loglinemodel.h"
#include "ui/shell/logviewer/logsync.h"
#include "ui/shell/logviewer/logtext.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/theme.h"
#include "ui/shell/widgets/formatters.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

namespace orvala {

namespace {

bool sameEntry(const LogEntry &a, const LogEntry &b)
{
    // Two entries are the same line only when the timestamp, level and message all agree.
    return a.ts == b.ts && a.level == b.level && a.msg == b.msg;
}

// Brings `model` and `kept` (the log as last read) to `now`; false when
// nothing changed.
template <typename List, typename Same, typename ToRow>
bool follow(LogLineModel &model, List &kept, const List &now, Same same, ToRow toRow)
{
    const logview::SyncPlan plan = logview::planSync(kept, now, same);
    // Nothing dropped and nothing past the end means no change; kept still takes `now`, so the
    // next comparison starts from the latest reading.
    if (!plan.replace && plan.dropFront == 0 && plan.appendFrom == now.size()) {
        kept = now;
        return false;
    }
    QList<logview::LogRow> rows;
    // A replace builds rows from all of `now`; otherwise only lines past the overlap are built.
    // For example, kept has 10 lines and now has those minus the first 2 plus 3 new ones (11
    // lines): dropFront is 2, appendFrom is 8, and now[8..10] become rows.
    const qsizetype from = plan.replace ? 0 : plan.appendFrom;
    rows.reserve(now.size() - from);
    for (qsizetype i = from; i < now.size(); ++i)
        rows.append(toRow(now.at(i)));
    if (plan.replace) {
        model.replace(rows);
    } else {
        model.dropFront(plan.dropFront);
        model.append(rows);
    }
    kept = now;
    return true;
}

Result<QString> writeTextFile(const QString &path, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file.
    QSaveFile file(path);
    // The log holds server answers with customers' data.
    if (!privatefile::open(file, QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return Result<QString>::failure(file.errorString());
    return Result<QString>::success(path);
}

bool isMonospaced(const QFont &font)
{
    const QFontMetrics metrics(font);
    // Treats the font as fixed-pitch when 'i' and 'M' have the same advance.
    return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'M');
}

// The system's fixed-pitch font, or the font the system matches to a
// typewriter hint when that one is not fixed-pitch (some platforms name a
// generic family only), named by its real family so a style sheet keeps it.
QFont monospaceFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!isMonospaced(font)) {
        font.setStyleHint(QFont::TypeWriter);
        // Pins the family that the hint resolved to, so the style sheet in the constructor can
        // name it.
        font.setFamily(QFontInfo(font).family());
    }
    return font;
}

QPushButton *headerButton(const char *objectName, const QString &icon, const QColor &colour, const QString &tip,
                          QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1StringView(objectName));
    button->setIcon(icons::icon(icon, colour, 16));
    button->setToolTip(tip);
    return button;
}

} // namespace

LogViewer::LogViewer(CommandBridge &bridge, ClientLog &log, QWidget *parent)
    : QWidget(parent), m_bridge(bridge), m_log(log)
{
    setObjectName(QStringLiteral("logViewer"));
    // Lets the "#logViewer" background rule paint this plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    // Fixed dark colours and a monospaced font, whatever the theme.
    const theme::Theme dark = theme::Theme::named(QStringLiteral("dark"));
    const QFont mono = monospaceFont();
    setFont(mono);
    // These rules come after the theme's sheet, so the background and the monospace family
    // override it.
    setStyleSheet(dark.styleSheet()
                  + QStringLiteral("#logViewer { background: %1; } QListView { background: %1; }"
                                   " QWidget { font-family: \"%2\", monospace; }")
                        .arg(logview::backgroundColour().name(), mono.family()));
    setPalette(dark.palette());

    // download calls this functor to ask for a path; it opens a save dialog in the Downloads
    // folder with the suggested name filled in.
    m_chooseFile = [this](const QString &suggestedName) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        return QFileDialog::getSaveFileName(this, QStringLiteral("Salvar log"), QDir(folder).filePath(suggestedName),
                                            QStringLiteral("Arquivos de texto (*.txt)"));
    };

    m_nativeModel = new LogLineModel(this);
    m_clientModel = new LogLineModel(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    layout->addWidget(buildHeader());

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("logTabs"));
    // Both tabs start without text; updateCounts names them and adds their totals.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_tabs->setExpanding(false);
    // The tab index is cast straight to Tab, so the order of the tabs must match the values of
    // Tab.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { setActiveTab(Tab(index)); });
    layout->addWidget(m_tabs);

    m_pages = new QStackedWidget(this);
    m_nativeList = buildList(m_nativeModel, "nativeLogList");
    m_clientList = buildList(m_clientModel, "clientLogList");
    m_nativeEmpty = new QLabel(QStringLiteral("Nenhum log do core disponível"), this);
    m_nativeEmpty->setObjectName(QStringLiteral("nativeLogEmpty"));
    m_clientEmpty = new QLabel(QStringLiteral("Nenhum log frontend disponível"), this);
    m_clientEmpty->setObjectName(QStringLiteral("clientLogEmpty"));
    // Each page stacks its list above its empty label; updateCounts shows one of the two. Pages
    // are added in Tab order for setCurrentIndex.
    for (auto [list, empty] : {std::pair{m_nativeList, m_nativeEmpty}, std::pair{m_clientList, m_clientEmpty}}) {
        auto *page = new QWidget(m_pages);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        empty->setParent(page);
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("tone", QStringLiteral("muted"));
        pageLayout->addWidget(list, 1);
        pageLayout->addWidget(empty, 1);
        m_pages->addWidget(page);
    }
    layout->addWidget(m_pages, 1);

    auto *footer = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("logEntryCount"));
    m_count->setProperty("tone", QStringLiteral("secondary"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("logStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setProperty("tone", QStringLiteral("muted"));
    m_autoScrollButton = new QPushButton(this);
    m_autoScrollButton->setObjectName(QStringLiteral("autoScrollButton"));
    m_autoScrollButton->setProperty("variant", QStringLiteral("ghost"));
    connect(m_autoScrollButton, &QPushButton::clicked, this, [this] { setAutoScroll(!m_autoScroll); });
    footer->addWidget(m_count);
    footer->addSpacing(12);
    footer->addWidget(m_status, 1);
    footer->addWidget(m_autoScrollButton);
    layout->addLayout(footer);

    m_poll.setInterval(kPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &LogViewer::pollNative);
    // Single-shot with zero delay: a burst of entries restarts the same timer, so syncClient runs
    // once after the burst.
    m_clientSync.setSingleShot(true);
    m_clientSync.setInterval(0);
    connect(&m_clientSync, &QTimer::timeout, this, &LogViewer::syncClient);

    // Runs before any list change, so the button gets its label and colour here.
    setAutoScroll(true);
    setActiveTab(Tab::Native);
    updateCounts();
}

LogViewer::~LogViewer()
{
    // Stops both timers and drops the ClientLog subscription.
    stop();
}

QWidget *LogViewer::buildHeader()
{
    auto *header = new QWidget(this);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    // The header icons use the muted time colour, lightened.
    const QColor secondary = logview::timeColour().lighter(160);
    auto *back = new QPushButton(QStringLiteral("Voltar"), header);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(icons::icon(QStringLiteral("chevron-left"), secondary, 16));
    connect(back, &QPushButton::clicked, this, &LogViewer::backRequested);
    layout->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Diagnóstico — Logs OrvalaERP"), header);
    title->setObjectName(QStringLiteral("logViewerTitle"));
    title->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(title, 1);
    m_filter = new QLineEdit(header);
    m_filter->setObjectName(QStringLiteral("logFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filtrar..."));
    m_filter->setClearButtonEnabled(true);
    m_filter->setMinimumWidth(220);
    // The filter applies to both models, so switching tabs keeps it; listsChanged then recounts
    // and scrolls.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_nativeModel->setFilter(text);
        m_clientModel->setFilter(text);
        listsChanged();
    });
    layout->addWidget(m_filter);
    auto *refresh =
        headerButton("refreshLogsButton", QStringLiteral("refresh"), secondary, QStringLiteral("Atualizar"), header);
    connect(refresh, &QPushButton::clicked, this, &LogViewer::refresh);
    auto *save = headerButton("downloadLogButton", QStringLiteral("download"), secondary,
                              QStringLiteral("Download log"), header);
    connect(save, &QPushButton::clicked, this, &LogViewer::download);
    auto *clear = headerButton("clearLogsButton", QStringLiteral("trash"),
                               logview::levelColour(QStringLiteral("ERROR")), QStringLiteral("Limpar logs"), header);
    clear->setProperty("variant", QStringLiteral("danger"));
    connect(clear, &QPushButton::clicked, this, &LogViewer::clearLogs);
    for (QPushButton *button : {refresh, save, clear})
        layout->addWidget(button);
    return header;
}

QListView *LogViewer::buildList(LogLineModel *model, const char *objectName)
{
    auto *list = new QListView(this);
    list->setObjectName(QLatin1StringView(objectName));
    list->setModel(model);
    list->setItemDelegate(new LogLineDelegate(list));
    // Uniform sizes and single-pass layout let the view take every row's height from one sizeHint.
    list->setUniformItemSizes(true);
    list->setLayoutMode(QListView::SinglePass);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Long lines are elided by the delegate, so there is no horizontal scrolling.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the operator's own scrolling decides about auto-scroll.
    connect(list->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this, list](int) { operatorScrolled(list); });
    // Key presses on the list reach eventFilter.
    list->installEventFilter(this);
    // Activating a row opens its whole message in a dialog.
    connect(list, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            showWholeLine(index.row());
    });
    return list;
}

void LogViewer::showWholeLine(int row)
{
    // The row is looked up in the active tab's model; a row outside it is ignored.
    LogLineModel *model = m_activeTab == Tab::Native ? m_nativeModel : m_clientModel;
    if (row < 0 || row >= model->rowCount())
        return;
    const logview::LogRow &line = model->shownRow(row);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("logLineDialog"));
    // The dialog deletes itself when closed; open() shows it window-modal without blocking this
    // call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString tag = u'[' + line.level + u']';
    dialog->setWindowTitle(line.time.isEmpty() ? tag : line.time + u' ' + tag);
    auto *layout = new QVBoxLayout(dialog);
    auto *text = new QPlainTextEdit(dialog);
    text->setObjectName(QStringLiteral("logLineText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Shows the whole message, not the preview the row shows.
    text->setPlainText(logview::wholeText(line));
    layout->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Fechar"), dialog);
    close->setObjectName(QStringLiteral("logLineClose"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->resize(900, 600);
    dialog->open();
}

QListView *LogViewer::listOf(Tab tab) const
{
    return tab == Tab::Native ? m_nativeList : m_clientList;
}

// ------------------------------------------------------------ life cycle

void LogViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void LogViewer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stop();
}

void LogViewer::start()
{
    // A live subscription means the viewer is already running, so repeated show events do nothing.
    if (m_unsubscribe)
        return;
    // The callback holds a guarded pointer, so an entry that arrives after the timer is gone does
    // nothing.
    QPointer<QTimer> sync(&m_clientSync);
    m_unsubscribe = m_log.onEntry([sync](const LogEntry &) {
        if (sync)
            sync->start();
    });
    // Reads both logs at once so the lists fill before the first timer tick.
    syncClient();
    pollNative();
    m_poll.start();
}

void LogViewer::stop()
{
    m_poll.stop();
    m_clientSync.stop();
    if (m_unsubscribe) {
        m_unsubscribe();
        m_unsubscribe = nullptr;
    }
}

void LogViewer::setPollInterval(int ms)
{
    m_poll.setInterval(ms);
}

// ------------------------------------------------------------ reading

void LogViewer::pollNative()
{
    // At most one native read runs at a time, and none runs while a clear is outstanding.
    if (m_pollInFlight || m_clearPending)
        return;
    m_pollInFlight = true;
    // clearLogs increments this counter; the callback compares against the value captured here.
    const quint64 generation = m_clearGeneration;
    QFuture<QStringList> lines = m_bridge.get_logs();
    whenReady(this, lines, [this, generation, lines](const QStringList &read) {
        m_pollInFlight = false;
        // A failed read keeps the list; a read from before a clear is stale.
        if (lines.resultCount() == 0 || generation != m_clearGeneration)
            return;
        applyNative(read);
    });
}

void LogViewer::applyNative(const QStringList &lines)
{
    // Native lines are compared as plain strings.
    if (follow(
            *m_nativeModel, m_nativeLines, lines, [](const QString &a, const QString &b) { return a == b; },
            &logview::nativeRow))
        listsChanged();
}

void LogViewer::syncClient()
{
    // Reads the client entries again from ClientLog on every sync.
    if (follow(*m_clientModel, m_clientEntries, m_log.getEntries(), &sameEntry, &logview::clientRow))
        listsChanged();
}

void LogViewer::refresh()
{
    syncClient();
    // May do nothing when a read is already in flight or a clear is pending.
    pollNative();
}

void LogViewer::clearLogs()
{
    m_log.clear();
    // Increments the generation, so a native read already in flight is dropped when it returns.
    ++m_clearGeneration;
    m_clearPending = true;
    // Reads of the native log wait until it is cleared, so that no read
    // brings back the old lines.
    whenReady(this, m_bridge.clear_logs(), [this] { m_clearPending = false; });
    // With empty last readings, planSync treats the next read as a plain append of every line.
    m_nativeLines.clear();
    m_clientEntries.clear();
    m_nativeModel->replace({});
    m_clientModel->replace({});
    listsChanged();
}

// ------------------------------------------------------------ showing

void LogViewer::setActiveTab(Tab tab)
{
    m_activeTab = tab;
    // When called from code, setting the index re-enters through currentChanged; this check keeps
    // that inner call from setting it again.
    if (m_tabs->currentIndex() != int(tab))
        m_tabs->setCurrentIndex(int(tab));
    m_pages->setCurrentIndex(int(tab));
    listsChanged();
}

void LogViewer::setFilter(const QString &text)
{
    m_filter->setText(text);
}

void LogViewer::setAutoScroll(bool on)
{
    // An empty button text marks the first call, so the first call always labels the button.
    const bool changed = on != m_autoScroll || m_autoScrollButton->text().isEmpty();
    m_autoScroll = on;
    if (changed) {
        m_autoScrollButton->setText(on ? QStringLiteral("Auto-scroll: ON") : QStringLiteral("Auto-scroll: OFF"));
        m_autoScrollButton->setStyleSheet(
            on ? QStringLiteral("QPushButton { color: %1; }").arg(logview::levelColour(QStringLiteral("SEND")).name())
               : QString());
    }
    // Turning auto-scroll on jumps to the end at once.
    if (on && changed)
        listsChanged();
}

void LogViewer::operatorScrolled(QListView *list)
{
    // Manual scrolling stops a running smooth scroll so the two do not fight over the bar.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    const QScrollBar *bar = list->verticalScrollBar();
    // Auto-scroll stays on only while the slider is less than kAutoScrollDistancePx from the
    // bottom.
    setAutoScroll(bar->maximum() - bar->sliderPosition() < kAutoScrollDistancePx);
}

bool LogViewer::eventFilter(QObject *watched, QEvent *event)
{
    // Keys that move through the list scroll it too; look once they did.
    if (event->type() == QEvent::KeyPress && (watched == m_nativeList || watched == m_clientList)) {
        auto *list = static_cast<QListView *>(watched);
        // Deferred to the next event loop turn, so the list has already handled the key and moved.
        QTimer::singleShot(0, list, [this, list] { operatorScrolled(list); });
    }
    // The key press is never consumed; the list still handles it.
    return QWidget::eventFilter(watched, event);
}

void LogViewer::listsChanged()
{
    updateCounts();
    if (!m_autoScroll)
        return;
    // The active list animates to its end; the hidden one jumps.
    scrollToEnd(listOf(m_activeTab), true);
    scrollToEnd(listOf(m_activeTab == Tab::Native ? Tab::Client : Tab::Native), false);
}

void LogViewer::scrollToEnd(QListView *list, bool smoothly)
{
    QScrollBar *bar = list->verticalScrollBar();
    // Stops the previous animation so two animations do not drive the bar at once.
    if (smoothly && m_scrollAnimation)
        m_scrollAnimation->stop();
    const int from = bar->value();
    // `from` was read before this call and `to` after it, so they span the scroll that the new
    // rows caused.
    list->scrollToBottom(); // lays out the new rows first
    const int to = bar->value();
    // No animation when the bar did not move down, when the list is hidden, or when the duration
    // is zero.
    if (!smoothly || to <= from || !list->isVisible() || kSmoothScrollMs <= 0)
        return;
    // Moves back to the old position, then animates to the end with an ease-out curve.
    bar->setValue(from);
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(kSmoothScrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_scrollAnimation = animation;
}

void LogViewer::updateCounts()
{
    // Tab totals count every kept line regardless of the filter; the footer counts only the shown
    // rows of the active tab.
    m_tabs->setTabText(int(Tab::Native), u"Core / TCP (" + fmt::count(double(m_nativeModel->totalCount())) + u')');
    m_tabs->setTabText(int(Tab::Client), u"Frontend (" + fmt::count(double(m_clientModel->totalCount())) + u')');
    const LogLineModel *active = m_activeTab == Tab::Native ? m_nativeModel : m_clientModel;
    m_count->setText(fmt::count(active->rowCount()) + u" entradas");
    for (Tab tab : {Tab::Native, Tab::Client}) {
        const bool empty = (tab == Tab::Native ? m_nativeModel : m_clientModel)->rowCount() == 0;
        listOf(tab)->setVisible(!empty);
        (tab == Tab::Native ? m_nativeEmpty : m_clientEmpty)->setVisible(empty);
    }
}

// ------------------------------------------------------------ saving

QString LogViewer::downloadText() const
{
    // Saves the last full reading of the active tab, unfiltered and without previews.
    return m_activeTab == Tab::Native ? logview::nativeDownloadText(m_nativeLines)
                                      : logview::clientDownloadText(m_clientEntries);
}

void LogViewer::download()
{
    const QString path = m_chooseFile(logview::downloadFileName(QDateTime::currentDateTimeUtc()));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The text is built on the GUI thread; only the file write runs on a worker.
    const QString text = downloadText();
    whenReady(this, QtConcurrent::run(&writeTextFile, path, text), [this](const Result<QString> &written) {
        if (written.ok)
            m_status->setText(u"Log salvo em " + QDir::toNativeSeparators(written.value));
        else
            m_status->setText(u"Não foi possível salvar o log: " + written.error);
        // The signal carries the path on success and the error text on failure.
        Q_EMIT downloadFinished(written.ok, written.ok ? written.value : written.error);
    });
}

} // namespace orvala
