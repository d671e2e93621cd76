#pragma once

// The statuses of a stock entry/exit document and what each allows here.

#include "ui/shell/widgets/codetable.h"

namespace orvala::inventory {

// A: "Aberto", F: "Finalizado", C: "Cancelado", L: "Liberado"; any other
// code reads "Aberto".
const CodeTable &documentStatuses();

// What the operator may do with a document in a status.
struct DocumentActions
{
    bool remove = false;    // delete the document
    bool editItems = false; // add and remove items
    bool finalise = false;  // post it (with at least one item)
    bool undo = false;      // undo the posting
};

DocumentActions documentActions(const QString &status);

} // namespace orvala::inventory
