#pragma once

// The height a table needs to show its header and every row without a
// scroll bar (tables under a row, in cards and in dialogs that grow with
// their rows), at most `cap` pixels when one is given.

class QTableView;

namespace orvala {

int heightForRows(QTableView *table, int cap = 0);

} // namespace orvala
