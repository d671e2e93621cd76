/*
 * Walks up from the widget through its parents and hands the record to the first RecordSink;
 * without one, nothing happens.
 */
#include "ui/shell/widgets/recordsink.h"

#include <QWidget>

namespace orvala {

void RecordSink::report(QWidget *from, const OpenedRecord &record)
{
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *sink = dynamic_cast<RecordSink *>(w)) {
            sink->recordOpened(record);
            return;
        }
    }
}

} // namespace orvala
