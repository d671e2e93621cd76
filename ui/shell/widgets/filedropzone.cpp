/*
 * Takes one file through choice or drop, the name and size checks, a background read and a content
 * check. takeFile() runs the checks on the GUI thread, then starts read() through QtConcurrent
 * with a QFutureWatcher. Each read gets a ticket from m_reads, and the watcher's slots act only
 * while that ticket is current. stopReading(), called by a new file, clear() and the destructor,
 * therefore makes a stale reading's progress and result ignored. refuse() and the finished slot
 * end a reading with its outcome, and update() redraws every label and button from the state
 * fields after each change.
 */
#include "ui/shell/widgets/filedropzone.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvala {

namespace {

// Progress is reported after each 64 KiB block, so a 10 MiB file reports about 160 times.
constexpr qint64 kChunk = 64 * 1024;

QString localFile(const QMimeData *mime)
{
    // Takes the first local-file URL of the drag. An empty result means the drag carries no local
    // file, which dragEnterEvent and dropEvent treat as not acceptable.
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

FileDropZone::FileDropZone(FileKind kind, QWidget *parent) : QFrame(parent), m_kind(std::move(kind))
{
    setObjectName(QStringLiteral("fileDropZone"));
    setProperty("role", QStringLiteral("dropZone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(110);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    m_title = plainLabel({}, this, QStringLiteral("dropTitle"));
    m_title->setWordWrap(true);
    top->addWidget(m_title, 1);
    m_clear = new QPushButton(QStringLiteral("✕"), this);
    m_clear->setObjectName(QStringLiteral("dropClear"));
    m_clear->setToolTip(QStringLiteral("Remover arquivo selecionado"));
    m_clear->setProperty("variant", QStringLiteral("ghost"));
    // With autoDefault off, these buttons don't become a surrounding dialog's default button when
    // they get focus.
    m_clear->setAutoDefault(false);
    top->addWidget(m_clear);
    layout->addLayout(top);
    m_info = plainLabel({}, this, QStringLiteral("dropInfo"));
    m_info->setProperty("tone", QStringLiteral("muted"));
    m_info->setWordWrap(true);
    layout->addWidget(m_info);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("dropProgress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    layout->addWidget(m_progress);
    m_errorLabel = plainLabel({}, this, QStringLiteral("dropError"));
    m_errorLabel->setProperty("tone", QStringLiteral("danger"));
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    m_choose = new QPushButton(QStringLiteral("Escolher arquivo…"), this);
    m_choose->setObjectName(QStringLiteral("dropChoose"));
    m_choose->setAutoDefault(false);
    layout->addWidget(m_choose, 0, Qt::AlignLeft);

    connect(m_choose, &QPushButton::clicked, this, &FileDropZone::choose);
    connect(m_clear, &QPushButton::clicked, this, &FileDropZone::clear);
    // Starts idle: the idle title shows, and the progress bar, error line and remove button are
    // hidden until there is a file.
    update();
}

FileDropZone::~FileDropZone()
{
    // Asks a read() still running to stop at its next block.
    stopReading();
}

void FileDropZone::setIdleText(const QString &text, const QString &hint)
{
    m_idleText = text;
    m_idleHint = hint;
    update();
}

QString FileDropZone::sizeText(qint64 bytes)
{
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    // For example, 1 572 864 bytes is "1,5 MB" and 12 595 bytes is "12,3 KB", with the Brazilian
    // decimal comma.
    if (bytes >= 1024 * 1024)
        return ptBr.toString(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return ptBr.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

void FileDropZone::choose()
{
    // No chooser opens while a file is being read; update() also disables the button then.
    if (m_reading)
        return;
    auto *dialog = new QFileDialog(this, QStringLiteral("Escolher arquivo"));
    dialog->setObjectName(QStringLiteral("dropFileDialog"));
    // The dialog is opened with open(), so it doesn't block the caller, and it deletes itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(m_kind.chooserFilter());
    connect(dialog, &QFileDialog::fileSelected, this, &FileDropZone::takeFile);
    dialog->open();
}

void FileDropZone::takeFile(const QString &path)
{
    const QFileInfo info(path);
    // The previous ticket is invalidated before a new one is drawn, so the old watcher's slots
    // ignore whatever it still delivers.
    stopReading(); // a reading still running is dropped
    const quint64 ticket = m_reads.next();
    // The name and size are recorded even for a refused file, so update() shows that name above
    // the reason.
    m_fileName = info.fileName();
    m_fileSize = info.size();
    m_bytes.clear();
    m_error.clear();
    // The checks run in order of name, readability and size, and each refusal returns before any
    // read starts.
    if (!m_kind.acceptsName(m_fileName)) {
        refuse(m_kind.wrongNameText.isEmpty() ? QStringLiteral("Formato de arquivo não aceito.")
                                              : m_kind.wrongNameText);
        return;
    }
    if (!info.isFile() || !info.isReadable()) {
        refuse(QStringLiteral("Não foi possível abrir o arquivo."));
        return;
    }
    // With the default cap of 10 MiB, a 12 MiB file gives "O arquivo tem 12,0 MB; o limite é 10,0
    // MB."
    if (m_fileSize > m_maxBytes) {
        refuse(QStringLiteral("O arquivo tem %1; o limite é %2.").arg(sizeText(m_fileSize), sizeText(m_maxBytes)));
        return;
    }
    m_progress->setValue(0);
    setReading(true);
    // The watcher is a child of the zone and m_watcher is a QPointer, so stopReading() sees null
    // once the watcher was deleted.
    auto *watcher = new QFutureWatcher<Outcome>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, [this, ticket](int value) {
        if (m_reads.isCurrent(ticket))
            m_progress->setValue(value);
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        // deleteLater comes before the ticket test, so every finished watcher is freed, whether
        // its reading is current or stale.
        watcher->deleteLater();
        if (!m_reads.isCurrent(ticket))
            return;
        const QFuture<Outcome> done = watcher->future();
        // A read that stopped on cancel adds no result, and that case is shown as an interrupted
        // reading.
        const Outcome outcome =
            done.resultCount() > 0 ? done.result() : Outcome{{}, QStringLiteral("Leitura do arquivo interrompida.")};
        setReading(false);
        if (!outcome.error.isEmpty()) {
            refuse(outcome.error);
            return;
        }
        // The bytes are kept only after read() found no content error.
        m_bytes = outcome.bytes;
        m_progress->setValue(100);
        update();
        Q_EMIT fileReady(m_fileName, m_bytes);
    });
    // QtConcurrent::run stores its own copies of the path and the kind, so the worker never
    // touches the zone's members.
    watcher->setFuture(QtConcurrent::run(&FileDropZone::read, path, m_kind));
}

// On a worker thread: reads the file in blocks, reporting the share read,
// then checks its content.
void FileDropZone::read(QPromise<Outcome> &promise, const QString &path, FileKind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        promise.addResult(Outcome{{}, QStringLiteral("Não foi possível abrir o arquivo.")});
        return;
    }
    // The size is at least 1, so an empty file doesn't divide by zero. For example, after two
    // blocks of a 200 KiB file, progress is 131072 * 100 / 204800 = 64.
    const qint64 size = std::max<qint64>(file.size(), 1);
    promise.setProgressRange(0, 100);
    QByteArray bytes;
    bytes.reserve(file.size());
    while (!file.atEnd()) {
        // Cancellation is checked once per block, so stopping waits for at most one 64 KiB read.
        if (promise.isCanceled())
            return;
        const QByteArray block = file.read(kChunk);
        // An empty block together with an error is a read failure. An empty block without an error
        // adds nothing, and atEnd() is asked again.
        if (block.isEmpty() && file.error() != QFileDevice::NoError) {
            promise.addResult(Outcome{{}, QStringLiteral("Não foi possível ler o arquivo.")});
            return;
        }
        bytes += block;
        promise.setProgressValue(static_cast<int>(bytes.size() * 100 / size));
    }
    // The content check also runs on the worker, so decoding an image doesn't hold up the window.
    const QString error = kind.contentError(bytes);
    promise.addResult(error.isEmpty() ? Outcome{bytes, {}} : Outcome{{}, error});
}

void FileDropZone::refuse(const QString &reason)
{
    // The reading state ends first, so the progress bar hides and the chooser is enabled again.
    setReading(false);
    m_bytes.clear();
    m_error = reason;
    update();
    Q_EMIT refused(reason);
}

void FileDropZone::stopReading()
{
    // Invalidating the ticket makes the current watcher's slots return early; cancel() only asks
    // read() to stop.
    m_reads.invalidate();
    if (m_watcher)
        m_watcher->cancel();
    m_watcher = nullptr;
}

void FileDropZone::clear()
{
    stopReading();
    // The reading flag is reset here, because stopReading() drops the watcher but leaves m_reading
    // as it was.
    setReading(false);
    m_fileName.clear();
    m_fileSize = 0;
    m_bytes.clear();
    m_error.clear();
    update();
    Q_EMIT cleared();
}

void FileDropZone::setReading(bool reading)
{
    // readingChanged is emitted only on a real change, so refuse() and clear() can call this in
    // any state.
    if (reading == m_reading)
        return;
    m_reading = reading;
    update();
    Q_EMIT readingChanged(reading);
}

QString FileDropZone::titleText() const
{
    return m_title->text();
}

QString FileDropZone::infoText() const
{
    return m_info->text();
}

void FileDropZone::update()
{
    const bool chosen = !m_fileName.isEmpty();
    // While a drag is over the zone, the title asks for the drop, whatever file is already chosen.
    if (m_dragOver)
        m_title->setText(QStringLiteral("Solte o arquivo aqui"));
    else
        m_title->setText(chosen ? m_fileName : m_idleText);
    // The info line shows, in order of priority, the reading message, the size of an accepted
    // file, or the idle hint (which also appears under a refused file's name).
    if (m_reading)
        m_info->setText(QStringLiteral("Lendo arquivo..."));
    else if (chosen && m_error.isEmpty())
        m_info->setText(sizeText(m_fileSize));
    else
        m_info->setText(m_idleHint);
    m_info->setVisible(!m_info->text().isEmpty());
    m_progress->setVisible(m_reading);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // The remove button shows for any chosen name, whether the file was accepted or refused.
    m_clear->setVisible(chosen);
    m_choose->setEnabled(!m_reading);
}

void FileDropZone::setDragOver(bool over)
{
    m_dragOver = over;
    // The state is mirrored into the dragOver property so the style sheet can highlight the zone.
    setStyleProperty(this, "dragOver", over);
    update();
}

void FileDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // If the enter event isn't accepted, the zone gets no drop for this drag.
    if (!m_reading && !localFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        setDragOver(true);
    }
}

void FileDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    QFrame::dragLeaveEvent(event);
    setDragOver(false);
}

void FileDropZone::dropEvent(QDropEvent *event)
{
    setDragOver(false);
    const QString path = localFile(event->mimeData());
    // The reading flag is checked again at drop time, since takeFile() may have started a reading
    // after the drag entered.
    if (path.isEmpty() || m_reading)
        return;
    event->acceptProposedAction();
    takeFile(path);
}

void FileDropZone::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // A click opens the chooser only when no file is chosen or the last one was refused; clicks on
    // an accepted file or during a reading do nothing more than the base handler.
    if (m_fileName.isEmpty() || !m_error.isEmpty())
        choose();
}

} // namespace orvala
