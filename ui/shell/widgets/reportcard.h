#pragma once

// A report's card on a reports screen: a checkable button with the report's
// title over its description (which wraps), outlined in its tone.

#include "ui/shell/widgets/tone.h"

#include <QString>

class QPushButton;
class QWidget;

namespace orvala {

QPushButton *reportCard(const QString &objectName, const QString &title, const QString &description, Tone tone,
                        QWidget *parent);

} // namespace orvala
