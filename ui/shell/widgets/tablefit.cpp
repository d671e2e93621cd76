#include "ui/shell/widgets/tablefit.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace orvala {

int heightForRows(QTableView *table, int cap)
{
    // The header's height depends on its style: polish first.
    table->ensurePolished();
    table->horizontalHeader()->ensurePolished();
    const int header = table->horizontalHeader()->isHidden() ? 0 : table->horizontalHeader()->sizeHint().height();
    const int height = header + table->verticalHeader()->length() + 2 * table->frameWidth() + 2;
    return cap > 0 ? std::min(cap, height) : height;
}

} // namespace orvala
