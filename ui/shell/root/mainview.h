#pragma once

#include "ui/shell/frame/moduledescriptor.h"
#include "ui/shell/palette/paletteitem.h"
#include "ui/shell/palette/recentrecords.h"
#include "ui/shell/shellcontext.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace orvala {

class CommandPalette;
class ModuleFrame;

// The main view's router: the home screen (module launcher), or one module in
// its frame. It starts at home each time it is made.
//
// It owns the keys that act the same on every screen: F5, Ctrl+F, Ctrl+N,
// Ctrl+E and Ctrl+P run the screen's own action (see viewactions.h), Alt+1…5
// enter the modules in the launcher's order, Ctrl+K opens the command
// palette. Dialogs hold the keyboard while they are open.
class MainView : public QWidget
{
    Q_OBJECT
public:
    MainView(const ShellContext &context, QList<ModuleDescriptor> modules, QWidget *parent = nullptr);

    // "home" or the id of the module on screen.
    QString location() const { return m_location; }
    void showHome();
    void enterModule(const QString &moduleId);
    // Enters the module when needed and shows its menu item.
    void openItem(const QString &moduleId, const QString &itemId);

    // The module's frame on screen, or null at home.
    ModuleFrame *frame() const;
    // The screen the keys act on: the frame's view, or the launcher.
    QWidget *currentScreen() const;

    void openPalette();
    CommandPalette *palette();
    // What the palette offers now: the screen's actions, the last records
    // opened, the modules and every menu item.
    QList<PaletteItem> paletteItems();
    const RecentRecords &recentRecords() const { return m_recent; }

Q_SIGNALS:
    void logsRequested();

private:
    void logout();
    void installKeys();
    void reopen(const OpenedRecord &record);

    ShellContext m_ctx;
    QList<ModuleDescriptor> m_modules;
    QString m_location;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_page;
    CommandPalette *m_palette = nullptr;
    RecentRecords m_recent;
};

} // namespace orvala
