/*
 * Root view after login: a stacked layout holds one page at a time, either the module launcher or
 * a module's frame, and m_location names which ("home" or the module id). A page change replaces
 * the old page, connects the new page's signals back here and records opened records in m_recent.
 * Window-wide shortcuts and the command palette drive the same methods, and the palette's entries
 * are rebuilt from the current state each time it opens.
 */
#include "ui/shell/root/mainview.h"

#include "ui/services/appstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/launcher/modulelauncher.h"
#include "ui/shell/palette/commandpalette.h"
#include "ui/shell/widgets/viewactions.h"

#include <QJsonObject>
#include <QShortcut>
#include <QStackedLayout>

namespace orvala {

MainView::MainView(const ShellContext &context, QList<ModuleDescriptor> modules, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_modules(std::move(modules))
{
    setObjectName(QStringLiteral("mainView"));
    m_stack = new QStackedLayout(this);
    // The keys are installed once, from the module list given at construction.
    installKeys();
    showHome();
}

void MainView::showHome()
{
    auto *home = new ModuleLauncher(m_ctx.catalogue, m_ctx.store, m_ctx.themes, this);
    connect(home, &ModuleLauncher::moduleRequested, this, &MainView::enterModule);
    connect(home, &ModuleLauncher::logsRequested, this, &MainView::logsRequested);
    connect(home, &ModuleLauncher::logoutRequested, this, &MainView::logout);
    // The old page gets deleteLater rather than delete because showHome can run from a signal of
    // the frame being replaced, and that frame must survive until its emission returns.
    if (m_page)
        m_page->deleteLater();
    m_stack->addWidget(home);
    m_stack->setCurrentWidget(home);
    m_page = home;
    // m_location tells openItem, reopen and the palette which module, if any, is in use.
    m_location = QStringLiteral("home");
}

void MainView::enterModule(const QString &moduleId)
{
    for (const ModuleDescriptor &module : std::as_const(m_modules)) {
        // An unknown id matches no descriptor and leaves the current page as it is.
        if (module.id != moduleId)
            continue;
        const QJsonObject empresa = m_ctx.store.empresa().toObject();
        const QString company = ModuleFrame::companyLabel(empresa.value(QStringLiteral("fantazia")).toString(),
                                                          empresa.value(QStringLiteral("nome")).toString());
        const QString user = m_ctx.store.usuario().toObject().value(QStringLiteral("nome")).toString();
        // A new frame is built every time, even for the module already shown; the old one is
        // dropped below.
        auto *frame = new ModuleFrame(module, company, user, m_ctx.themes, this);
        connect(frame, &ModuleFrame::homeRequested, this, &MainView::showHome);
        connect(frame, &ModuleFrame::logoutRequested, this, &MainView::logout);
        connect(frame, &ModuleFrame::paletteRequested, this, &MainView::openPalette);
        connect(frame, &ModuleFrame::recordWasOpened, this,
                [this](const OpenedRecord &record) { m_recent.add(record); });
        if (m_page)
            m_page->deleteLater();
        m_stack->addWidget(frame);
        m_stack->setCurrentWidget(frame);
        m_page = frame;
        m_location = moduleId;
        return;
    }
}

void MainView::openItem(const QString &moduleId, const QString &itemId)
{
    // The module is entered only from elsewhere, so opening a screen of the module in use keeps
    // its frame.
    if (m_location != moduleId)
        enterModule(moduleId);
    // m_location is checked again because enterModule does nothing for an unknown id.
    if (ModuleFrame *f = frame(); f && m_location == moduleId)
        f->selectItem(itemId);
}

ModuleFrame *MainView::frame() const
{
    // Null while the launcher is shown.
    return qobject_cast<ModuleFrame *>(m_page.data());
}

QWidget *MainView::currentScreen() const
{
    if (ModuleFrame *f = frame())
        return f->currentView();
    // On the launcher, the page itself serves as the current screen.
    return m_page;
}

void MainView::logout()
{
    m_ctx.session.disconnect();
    m_ctx.store.logout();
}

void MainView::installKeys()
{
    // Window-wide, so they work wherever the focus is; a dialog on top is
    // a window of its own and keeps its keys.
    const auto key = [this](const QKeySequence &sequence, const QString &name, std::function<void()> run) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setObjectName(name);
        // Each key is ignored while the palette is open, so typing there cannot trigger screen
        // actions or switch modules behind it.
        connect(shortcut, &QShortcut::activated, this, [this, run = std::move(run)] {
            if (!m_palette || !m_palette->isOpen())
                run();
        });
    };
    // One shortcut per view-action kind, applied to whatever screen is current when the key is
    // pressed.
    for (ViewActionKind kind : viewactions::kinds()) {
        key(viewactions::shortcut(kind), u"viewActionKey" + QString::number(static_cast<int>(kind)),
            [this, kind] { viewactions::trigger(currentScreen(), kind); });
    }
    // Alt+1 to Alt+9 enter the first nine modules in list order; the third module is Alt+3, and a
    // tenth module gets no key.
    for (int i = 0; i < m_modules.size() && i < 9; ++i) {
        const QString id = m_modules.at(i).id;
        key(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)), u"moduleKey_" + id,
            [this, id] { enterModule(id); });
    }
    key(QKeySequence(Qt::CTRL | Qt::Key_K), QStringLiteral("paletteKey"), [this] { openPalette(); });
}

void MainView::openPalette()
{
    // The items are rebuilt on every open, so actions, recent records and the menu order follow
    // the screen in use.
    palette()->open(paletteItems());
}

CommandPalette *MainView::palette()
{
    // Made when first opened: most sessions never open it, and the login
    // that shows this view should not wait for it.
    if (!m_palette)
        m_palette = new CommandPalette(this);
    return m_palette;
}

QList<PaletteItem> MainView::paletteItems()
{
    QList<PaletteItem> items;
    const auto addItem = [&items](PaletteItem::Kind kind, const QString &title, const QString &context,
                                  const QString &shortcut, const QString &id, std::function<void()> run) {
        PaletteItem item;
        item.kind = kind;
        item.title = title;
        item.context = context;
        item.shortcut = shortcut;
        item.id = id;
        item.run = std::move(run);
        items.append(item);
    };
    // The callables outlive this call inside the palette's items, so they capture the view pointer
    // and never the lambda's references to locals.
    MainView *self = this;
    // Entries are added in this order: actions, recent records, modules, home, menus. rank's
    // stable sort keeps that order among entries of equal score.
    for (const ViewAction &action : viewactions::available(currentScreen())) {
        const ViewActionKind kind = action.kind;
        addItem(PaletteItem::Kind::Action, action.label, QStringLiteral("Ação da tela"),
                action.shortcut.toString(QKeySequence::NativeText),
                u"action/" + QString::number(static_cast<int>(kind)),
                [self, kind] { viewactions::trigger(self->currentScreen(), kind); });
    }
    for (const OpenedRecord &record : m_recent.records()) {
        addItem(PaletteItem::Kind::Record, record.label, record.place, {},
                u"record/" + record.moduleId + u'/' + record.itemId + u'/' + record.id,
                [self, record] { self->reopen(record); });
    }
    for (int i = 0; i < m_modules.size(); ++i) {
        const ModuleDescriptor &module = m_modules.at(i);
        const QString id = module.id;
        // Shows the same Alt+digit text as the key from installKeys, only for the first nine
        // modules.
        addItem(PaletteItem::Kind::Module, module.name, QStringLiteral("Módulo"),
                i < 9 ? QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)).toString(QKeySequence::NativeText)
                      : QString(),
                u"module/" + id, [self, id] { self->enterModule(id); });
    }
    addItem(PaletteItem::Kind::Module, QStringLiteral("Início"), QStringLiteral("Central de módulos"), {},
            QStringLiteral("home"), [self] { self->showHome(); });
    // The menus, the current module's first: of two screens that match
    // alike ("Pedidos"), the one of the module in use comes first.
    QList<const ModuleDescriptor *> menus;
    for (const ModuleDescriptor &module : std::as_const(m_modules)) {
        // m_location is "home" on the launcher, so then no module moves to the front.
        if (module.id == m_location)
            menus.prepend(&module);
        else
            menus.append(&module);
    }
    for (const ModuleDescriptor *module : std::as_const(menus)) {
        for (const MenuItem &menuItem : module->items) {
            const QString moduleId = module->id;
            const QString itemId = menuItem.id;
            addItem(PaletteItem::Kind::Screen, menuItem.label, module->name, {}, moduleId + u'/' + itemId,
                    [self, moduleId, itemId] { self->openItem(moduleId, itemId); });
        }
    }
    return items;
}

void MainView::reopen(const OpenedRecord &record)
{
    openItem(record.moduleId, record.itemId);
    // The record is reopened only when openItem actually reached its module.
    if (ModuleFrame *f = frame(); f && m_location == record.moduleId)
        f->reopen(record);
}

} // namespace orvala
