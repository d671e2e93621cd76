#pragma once

// A place to give the view a file: drag it onto the zone or press "Escolher
// arquivo…". The name must fit the kind and the size the cap; the file is
// then read on a worker thread with a progress bar, its content checked,
// and either handed over (fileReady) with its name and size shown, or
// refused with the reason in the zone. A new file drops the reading of the
// previous one, and a reading that ends after the zone is gone is dropped.

#include "ui/shell/widgets/filekind.h"
#include "ui/shell/widgets/loadsequence.h"

#include <QFrame>
#include <QPointer>
#include <QPromise>

class QFutureWatcherBase;
class QLabel;
class QProgressBar;
class QPushButton;

namespace orvala {

class FileDropZone : public QFrame
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultMaxBytes = 10 * 1024 * 1024;

    FileDropZone(FileKind kind, QWidget *parent = nullptr);
    ~FileDropZone() override;

    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    // The line shown before a file is chosen, and the hint under it.
    void setIdleText(const QString &text, const QString &hint = {});

    // Takes the file at `path` (what a drop and the chooser do).
    void takeFile(const QString &path);
    // Forgets the file chosen.
    void clear();
    // Opens the file chooser (not modal: the window goes on).
    void choose();

    bool isReading() const { return m_reading; }
    bool hasFile() const { return !m_fileName.isEmpty() && !m_reading && m_error.isEmpty(); }
    QString fileName() const { return m_fileName; }
    QByteArray bytes() const { return m_bytes; }
    QString errorText() const { return m_error; }
    QString titleText() const;
    QString infoText() const;

    // "12,3 KB", "1,5 MB".
    static QString sizeText(qint64 bytes);

Q_SIGNALS:
    void fileReady(const QString &fileName, const QByteArray &bytes);
    void refused(const QString &reason);
    void readingChanged(bool reading);
    void cleared();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Outcome
    {
        QByteArray bytes;
        QString error;
    };
    static void read(QPromise<Outcome> &promise, const QString &path, FileKind kind);

    void stopReading();
    void refuse(const QString &reason);
    void setDragOver(bool over);
    void setReading(bool reading);
    void update();

    FileKind m_kind;
    qint64 m_maxBytes = kDefaultMaxBytes;
    QString m_idleText = QStringLiteral("Arraste o arquivo aqui ou clique para selecionar");
    QString m_idleHint;
    QString m_fileName;
    qint64 m_fileSize = 0;
    QByteArray m_bytes;
    QString m_error;
    bool m_reading = false;
    bool m_dragOver = false;
    LoadSequence m_reads;
    QPointer<QFutureWatcherBase> m_watcher;

    QLabel *m_title = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_errorLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_clear = nullptr;
};

} // namespace orvala
