#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvala {

// The yes/no question before an irreversible action. Non-blocking: the
// dialog (objectName "confirmDialog", buttons "confirmYes"/"confirmNo")
// calls `onYes` when the operator answers "Sim", while `parent` lives.
class Confirmation
{
public:
    static void ask(QWidget *parent, const QString &text, std::function<void()> onYes);
};

} // namespace orvala
