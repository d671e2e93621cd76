/*
 * Lays out a module's screen. On the left is a fixed-width sidebar with a home button, an accent
 * box, one checkable button per menu item and a user footer. On the right is a breadcrumb header
 * above a scroll area that holds the current view. Choosing an item runs markSelected, which
 * checks the button and updates the breadcrumb and colours. Then showView builds the item's view
 * or a placeholder, and on a later turn putOnScreen swaps it in for the view being shown. m_view
 * is the newest view built and m_shownView is the one in the layout; they differ while a swap is
 * pending.
 */
#include "ui/shell/frame/moduleframe.h"

#include "core/version.h"

#include "ui/shell/widgets/labels.h"

#include "ui/shell/frame/placeholderview.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/elidedlabel.h"
#include "ui/shell/widgets/laterturn.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvala {

namespace {

// A style sheet is set only when it changes: setting one, even the same,
// polishes the widget and its children again.
void restyle(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

QFrame *divider(QWidget *parent)
{
    // The divider's look comes only from the style sheet rule for role "divider"; the code only
    // fixes its height at one pixel.
    auto *line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

} // namespace

QString ModuleFrame::companyLabel(const QString &tradeName, const QString &legalName)
{
    // The trade name is preferred, then the legal name, then a dash when both are empty.
    if (!tradeName.isEmpty())
        return tradeName;
    if (!legalName.isEmpty())
        return legalName;
    return QStringLiteral("—");
}

QString ModuleFrame::userInitial(const QString &userName)
{
    // Takes the first character, uppercased, so "joão" gives "J"; an empty name gives "U".
    return userName.isEmpty() ? QStringLiteral("U") : userName.left(1).toUpper();
}

ModuleFrame::SelectionColours ModuleFrame::selectionColours(const theme::Theme &theme, const QString &accent)
{
    SelectionColours c;
    // The selected item's background is the accent's base colour at 15% opacity, and its marker is
    // the accent's shade.
    c.background = theme.base(accent);
    c.background.setAlphaF(0.15);
    c.marker = theme.shade(accent);
    // Contrast is measured against what the eye actually sees: the translucent background
    // composited over the surface colour. The marker becomes the text colour only if it reaches a
    // 4.5 contrast ratio and an HSL saturation of at least 0.25. A marker with saturation 0.1
    // falls back to the primary text colour even when its contrast passes.
    const QColor drawnOn = theme::over(c.background, theme.color(theme::Token::BgSurface));
    // A grey accent (zinc) would not tell the item from the others.
    const bool readable = theme::contrastRatio(c.marker, drawnOn) >= 4.5;
    const bool coloured = c.marker.hslSaturationF() >= 0.25;
    c.text = readable && coloured ? c.marker : theme.color(theme::Token::TextPrimary);
    return c;
}

QString ModuleFrame::userLabel(const QString &userName)
{
    return userName.isEmpty() ? QStringLiteral("Usuário") : userName;
}

ModuleFrame::ModuleFrame(ModuleDescriptor module, const QString &companyName, const QString &userName,
                         theme::ThemeManager &themes, QWidget *parent)
    : QWidget(parent), m_module(std::move(module)), m_themes(themes)
{
    setObjectName(u"moduleFrame_" + m_module.id);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSidebar(companyName, userName));

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(buildHeader());
    m_content = new QScrollArea(this);
    m_content->setObjectName(QStringLiteral("moduleContent"));
    // A resizable widget makes the view holder follow the viewport's size instead of keeping its
    // own size hint.
    m_content->setWidgetResizable(true);
    m_content->setFrameShape(QFrame::NoFrame);
    m_viewHolder = new QWidget;
    m_viewHolder->setObjectName(QStringLiteral("moduleViewHolder"));
    m_viewLayout = new QVBoxLayout(m_viewHolder);
    m_viewLayout->setContentsMargins(0, 0, 0, 0);
    m_viewLayout->setSpacing(0);
    // setWidget reparents the holder into the scroll area, which is why it was created without a
    // parent.
    m_content->setWidget(m_viewHolder);
    right->addWidget(m_content, 1);
    layout->addLayout(right, 1);

    connect(&m_themes, &theme::ThemeManager::themeChanged, this, &ModuleFrame::applyColours);
    // The first item's view is made on the next turn of the event loop, or
    // when asked for: the frame is drawn first, and a view another choice
    // replaces at once is never made.
    markSelected(m_module.items.isEmpty() ? QString() : m_module.items.first().id);
    // Whichever comes first clears this flag and builds the view: the queued turn, currentView, or
    // selectItem. The later callers then find nothing to do.
    m_viewPending = true;
    inLaterTurn(this, [this] { makePendingView(); });
}

QWidget *ModuleFrame::currentView() const
{
    // Asking for the view is what makes a pending one and puts it on
    // screen; the frame stays the same frame to its callers.
    auto *self = const_cast<ModuleFrame *>(this);
    // A pending view is built here and placed at once, without waiting for its queued turn. That
    // queued putOnScreen later returns early because the view is already m_shownView.
    self->makePendingView();
    if (m_view)
        self->putOnScreen(m_view);
    return m_view;
}

void ModuleFrame::makePendingView()
{
    if (!m_viewPending)
        return;
    m_viewPending = false;
    showView(m_selected);
}

QWidget *ModuleFrame::buildSidebar(const QString &companyName, const QString &userName)
{
    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("moduleSidebar"));
    sidebar->setProperty("role", QStringLiteral("sidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground);
    sidebar->setFixedWidth(248);
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);

    m_homeButton = new QPushButton(QStringLiteral("Início"), sidebar);
    m_homeButton->setObjectName(QStringLiteral("sidebarHomeButton"));
    m_homeButton->setProperty("variant", QStringLiteral("menu"));
    // The sidebar's home button and the breadcrumb's "Início" link both emit homeRequested.
    connect(m_homeButton, &QPushButton::clicked, this, &ModuleFrame::homeRequested);
    layout->addWidget(m_homeButton);

    m_accentBox = new QWidget(sidebar);
    m_accentBox->setObjectName(QStringLiteral("moduleAccentBox"));
    m_accentBox->setAttribute(Qt::WA_StyledBackground);
    auto *box = new QHBoxLayout(m_accentBox);
    box->setContentsMargins(10, 10, 10, 10);
    m_moduleIcon = new QLabel(m_accentBox);
    m_moduleIcon->setObjectName(QStringLiteral("moduleIcon"));
    box->addWidget(m_moduleIcon);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *moduleName = plainLabel(m_module.name, "moduleName", m_accentBox);
    moduleName->setProperty("textSize", QStringLiteral("subtitle"));
    names->addWidget(moduleName);
    // Long names end in "…" and show whole in their tool tip.
    auto *company = new ElidedLabel(companyName, m_accentBox);
    company->setObjectName(QStringLiteral("moduleCompany"));
    company->setProperty("tone", QStringLiteral("secondary"));
    company->setProperty("textSize", QStringLiteral("small"));
    names->addWidget(company);
    box->addLayout(names, 1);
    layout->addWidget(m_accentBox);
    layout->addSpacing(6);

    // No button group: in one, Tab stops at the checked item only. Tab
    // reaches every item; selectItem() keeps one checked.
    for (const MenuItem &item : m_module.items) {
        if (item.dividerBefore)
            layout->addWidget(divider(sidebar));
        auto *button = new QPushButton(item.label, sidebar);
        button->setObjectName(u"menu_" + item.id);
        button->setProperty("variant", QStringLiteral("menu"));
        // markSelected and applyColours read the itemId property to match each button back to its
        // menu item.
        button->setProperty("itemId", item.id);
        button->setCheckable(true);
        button->setLayoutDirection(Qt::LeftToRight);
        m_menuButtons.append(button);
        const QString id = item.id;
        connect(button, &QPushButton::clicked, this, [this, id] { selectItem(id); });
        layout->addWidget(button);
    }
    layout->addStretch(1);

    layout->addWidget(divider(sidebar));
    auto *footerCompany = new ElidedLabel(companyName, sidebar);
    footerCompany->setObjectName(QStringLiteral("sidebarCompany"));
    footerCompany->setProperty("tone", QStringLiteral("muted"));
    footerCompany->setProperty("textSize", QStringLiteral("small"));
    layout->addWidget(footerCompany);
    auto *userRow = new QHBoxLayout;
    auto *initial = plainLabel(userInitial(userName), "userInitial", sidebar);
    initial->setFixedSize(30, 30);
    initial->setAlignment(Qt::AlignCenter);
    initial->setProperty("role", QStringLiteral("card"));
    userRow->addWidget(initial);
    auto *user = new ElidedLabel(userLabel(userName), sidebar);
    user->setObjectName(QStringLiteral("userName"));
    userRow->addWidget(user, 1);
    m_logout = new QPushButton(sidebar);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setProperty("variant", QStringLiteral("ghost"));
    m_logout->setToolTip(QStringLiteral("Sair"));
    connect(m_logout, &QPushButton::clicked, this, &ModuleFrame::logoutRequested);
    userRow->addWidget(m_logout);
    layout->addLayout(userRow);
    return sidebar;
}

QWidget *ModuleFrame::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("moduleHeader"));
    header->setProperty("role", QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(18, 10, 18, 10);
    m_crumbHome = new QPushButton(QStringLiteral("Início"), header);
    m_crumbHome->setObjectName(QStringLiteral("breadcrumbHome"));
    m_crumbHome->setProperty("variant", QStringLiteral("link"));
    m_crumbHome->setCursor(Qt::PointingHandCursor);
    connect(m_crumbHome, &QPushButton::clicked, this, &ModuleFrame::homeRequested);
    layout->addWidget(m_crumbHome);
    layout->addWidget(plainLabel(QStringLiteral("/"), "breadcrumbSeparator1", header));
    m_crumbModule = plainLabel(m_module.name, "breadcrumbModule", header);
    m_crumbModule->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(m_crumbModule);
    layout->addWidget(plainLabel(QStringLiteral("/"), "breadcrumbSeparator2", header));
    m_crumbItem = plainLabel(QString(), "breadcrumbItem", header);
    layout->addWidget(m_crumbItem);
    layout->addStretch(1);
    m_palette = new QPushButton(QStringLiteral("Buscar"), header);
    m_palette->setObjectName(QStringLiteral("paletteButton"));
    m_palette->setProperty("variant", QStringLiteral("ghost"));
    m_palette->setToolTip(QStringLiteral("Ir para tela, ação ou registro (Ctrl+K)"));
    connect(m_palette, &QPushButton::clicked, this, &ModuleFrame::paletteRequested);
    layout->addWidget(m_palette);
    m_about = new QPushButton(header);
    m_about->setObjectName(QStringLiteral("aboutButton"));
    m_about->setProperty("variant", QStringLiteral("ghost"));
    m_about->setToolTip(QStringLiteral("Sobre o Orvala ERP"));
    connect(m_about, &QPushButton::clicked, this, &ModuleFrame::showAbout);
    layout->addWidget(m_about);
    m_bell = new QPushButton(header);
    m_bell->setObjectName(QStringLiteral("notificationsButton"));
    m_bell->setProperty("variant", QStringLiteral("ghost"));
    layout->addWidget(m_bell);
    return header;
}

QString ModuleFrame::aboutText()
{
    return QStringLiteral("Orvala ERP\nVersão %1\nQt %2")
        .arg(QStringLiteral(ORVALA_VERSION), QString::fromLatin1(qVersion()));
}

void ModuleFrame::showAbout()
{
    // open() shows the box window-modal without blocking, and WA_DeleteOnClose frees it when it
    // closes. Plain text keeps the version strings from being read as rich text.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Sobre o Orvala ERP"), aboutText(),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("aboutDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ModuleFrame::selectItem(const QString &itemId)
{
    markSelected(itemId);
    // Clearing the flag makes a constructor's queued makePendingView do nothing, so the first
    // item's view is not built after the operator has already chosen another.
    m_viewPending = false;
    showView(itemId);
}

void ModuleFrame::markSelected(const QString &itemId)
{
    m_selected = itemId;
    for (QPushButton *button : std::as_const(m_menuButtons))
        button->setChecked(button->property("itemId").toString() == itemId);
    updateBreadcrumb();
    applyColours(m_themes.current());
}

void ModuleFrame::showView(const QString &itemId)
{
    // When the item has no view, or the id is unknown, a placeholder is shown instead. It takes
    // the item's label and icon, or the bare id with no icon when no item matches.
    QWidget *view = m_module.createView(itemId, m_viewHolder);
    if (!view) {
        const MenuItem *item = m_module.item(itemId);
        view = new PlaceholderView(item ? item->label : itemId, item ? item->icon : QString(), m_viewHolder);
    }
    // A factory may ignore the parent it was given, so the view is reparented into the holder
    // here.
    if (view->parentWidget() != m_viewHolder)
        view->setParent(m_viewHolder);
    // The connection is looked up by signature because views share no base class that declares
    // openItemRequested. It is queued so that selectItem runs only after the emitting view's code
    // has returned.
    if (view->metaObject()->indexOfSignal("openItemRequested(QString)") >= 0)
        connect(view, SIGNAL(openItemRequested(QString)), this, SLOT(selectItem(QString)), Qt::QueuedConnection);
    // A view made but not yet on screen that another choice replaces goes
    // without ever being shown.
    if (m_view && m_view != m_shownView)
        delete m_view;
    // The swap waits for a later turn of the event loop, and the callback is tied to the view
    // itself. If the view is deleted first, the callback does not run.
    m_view = view;
    // On screen on the next turn of the event loop: building a view and
    // laying out and painting it are two long pieces of work, and input and
    // painting get their turn between them. The old view stays meanwhile.
    inLaterTurn(view, [this, view] { putOnScreen(view); });
}

void ModuleFrame::putOnScreen(QWidget *view)
{
    // A callback for a view that a later choice replaced, or for one that currentView already
    // placed, does nothing.
    if (view != m_view || view == m_shownView)
        return;
    // The old view goes with its pending answers; the new one starts fresh.
    // The old one stays, hidden, where it is until it is deleted.
    if (QWidget *old = m_shownView) {
        m_viewLayout->removeWidget(old);
        old->hide();
        // deleteLater rather than delete, so the old view is freed only once control is back in
        // the event loop.
        old->deleteLater();
    }
    m_viewLayout->addWidget(view);
    view->show();
    m_shownView = view;
}

void ModuleFrame::recordOpened(const OpenedRecord &record)
{
    // The copy is stamped with this module, the selected item and a "Module › Item" place. The
    // place is just the module name when the selection matches no item.
    OpenedRecord where = record;
    where.moduleId = m_module.id;
    where.itemId = m_selected;
    const MenuItem *item = m_module.item(m_selected);
    where.place = item ? m_module.name + QStringLiteral(" › ") + item->label : m_module.name;
    Q_EMIT recordWasOpened(where);
}

bool ModuleFrame::reopen(const OpenedRecord &record)
{
    // currentView builds and places any pending view first, so the search below runs over the view
    // the operator will actually see.
    QWidget *view = currentView();
    if (!view)
        return false;
    // Nested lists are searched, with the view itself first when it is a PagedList. The first list
    // whose spec title equals listKey reopens the row; if none matches, the result is false.
    QList<PagedList *> lists = view->findChildren<PagedList *>();
    if (auto *own = qobject_cast<PagedList *>(view))
        lists.prepend(own);
    for (PagedList *list : std::as_const(lists)) {
        if (list->spec().title == record.listKey) {
            list->reopen(record.row);
            return true;
        }
    }
    return false;
}

void ModuleFrame::updateBreadcrumb()
{
    const MenuItem *item = m_module.item(m_selected);
    // When the selection matches no item, as with an empty menu, the breadcrumb shows the module
    // name instead.
    m_crumbItem->setText(item ? item->label : m_module.name);
}

void ModuleFrame::applyColours(const theme::Theme &theme)
{
    const QColor accent = theme.base(m_module.accent);
    const QColor accentText = theme.shade(m_module.accent);
    QColor boxBackground = accent;
    boxBackground.setAlphaF(0.15);
    // Alpha is written with two decimals, so 15% opacity gives "rgba(r,g,b,0.15)".
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
    };
    restyle(m_accentBox, u"#moduleAccentBox { background: " + rgba(boxBackground) + u"; border-radius: 10px; }");
    m_moduleIcon->setPixmap(icons::pixmap(m_module.icon, accentText, 22));
    const QColor secondary = theme.color(theme::Token::TextSecondary);
    const SelectionColours selection = selectionColours(theme, m_module.accent);
    // A selected button gets a marker-tinted icon, a 3-pixel left border in the marker colour and
    // a trailing "  ›". The others get the secondary colour and an empty style sheet, so the
    // shared menu style applies to them. restyle skips sheets that have not changed.
    for (QPushButton *button : std::as_const(m_menuButtons)) {
        const MenuItem *item = m_module.item(button->property("itemId").toString());
        const bool selected = button->isChecked();
        button->setIcon(icons::icon(item ? item->icon : QString(), selected ? selection.marker : secondary));
        restyle(button, selected ? u"QPushButton { background: " + rgba(selection.background) + u"; color: "
                                       + selection.text.name() + u"; border-left: 3px solid " + selection.marker.name()
                                       + u"; padding-left: 7px; }"
                                 : QString());
        button->setText(item ? item->label + (selected ? QStringLiteral("  ›") : QString()) : QString());
    }
    m_homeButton->setIcon(icons::icon(QStringLiteral("home"), secondary));
    m_logout->setIcon(icons::icon(QStringLiteral("logout"), secondary));
    m_bell->setIcon(icons::icon(QStringLiteral("bell"), secondary));
    m_about->setIcon(icons::icon(QStringLiteral("info"), secondary));
    m_palette->setIcon(icons::icon(QStringLiteral("search"), secondary));
}

} // namespace orvala
