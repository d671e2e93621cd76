#pragma once

#include <QString>

#include <functional>

namespace orvala {

// One entry of the command palette: an action of the screen on view, a
// screen of a module's menu, a module, or a record opened before.
struct PaletteItem
{
    enum class Kind { Action, Record, Module, Screen };

    Kind kind = Kind::Screen;
    QString title;    // "Contas a Receber"
    QString context;  // where it is: "Financeiro"; also matched, with less weight
    QString shortcut; // the key that does the same ("F5"), shown beside it
    QString id{};     // a stable handle for tests ("financeiro/receber", "action/refresh")
    std::function<void()> run{};
};

} // namespace orvala
