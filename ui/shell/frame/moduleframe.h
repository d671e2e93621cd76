#pragma once

#include "ui/shell/frame/moduledescriptor.h"
#include "ui/shell/widgets/recordsink.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvala {

namespace theme {
class Theme;
class ThemeManager;
} // namespace theme

// The frame every module is drawn in: sidebar with the module's menu, header
// with the breadcrumb, and the selected item's view in a scrolling area.
class ModuleFrame : public QWidget, public RecordSink
{
    Q_OBJECT
public:
    // `companyName` is the company's trade name by the sidebar's rule (see
    // companyLabel); `userName` is the user's name as the login gave it.
    ModuleFrame(ModuleDescriptor module, const QString &companyName, const QString &userName,
                theme::ThemeManager &themes, QWidget *parent = nullptr);

    QString selectedItem() const { return m_selected; }
    // The selected item's view, made and on screen (now, if it was still
    // waiting for the event loop).
    QWidget *currentView() const;
    const ModuleDescriptor &module() const { return m_module; }

    // A list of the current view opened a record: told on with where it is.
    void recordOpened(const OpenedRecord &record) override;
    // Opens `record` again in the current view (the list that opened it);
    // false when the view has no such list now.
    bool reopen(const OpenedRecord &record);

    // The trade name, else the legal name, else "—".
    static QString companyLabel(const QString &tradeName, const QString &legalName);
    // First letter of the name in upper case, "U" without a name.
    static QString userInitial(const QString &userName);
    static QString userLabel(const QString &userName);
    // "Orvala ERP", the version every program reports, and Qt's version.
    static QString aboutText();

    // How the selected menu item is drawn in the module's accent: a tint of
    // it as background, a marker at its left edge, and its text in the
    // accent's shade when that reads well there (contrast 4.5 or more) and
    // stands out as a colour, else in the primary text colour.
    struct SelectionColours
    {
        QColor background; // with its opacity, over the sidebar
        QColor marker;
        QColor text;
    };
    static SelectionColours selectionColours(const theme::Theme &theme, const QString &accent);

public Q_SLOTS:
    // Makes the item's view now and shows it on the next turn of the event
    // loop (currentView() shows it at once). A view that offers to open
    // another item of its module (a shortcut tile) declares the signal
    // `openItemRequested(const QString &itemId)`; the frame follows it.
    void selectItem(const QString &itemId);

Q_SIGNALS:
    void homeRequested();
    void logoutRequested();
    // The header's search button: the command palette.
    void paletteRequested();
    void recordWasOpened(const orvala::OpenedRecord &record);

private:
    void showAbout();
    QWidget *buildSidebar(const QString &companyName, const QString &userName);
    QWidget *buildHeader();
    void updateBreadcrumb();
    void markSelected(const QString &itemId);
    void showView(const QString &itemId);
    void putOnScreen(QWidget *view);
    void makePendingView();
    void applyColours(const theme::Theme &theme);

    ModuleDescriptor m_module;
    theme::ThemeManager &m_themes;
    QString m_selected;
    QList<QPushButton *> m_menuButtons;
    QLabel *m_moduleIcon = nullptr;
    QLabel *m_crumbModule = nullptr;
    QLabel *m_crumbItem = nullptr;
    QPushButton *m_bell = nullptr;
    QPushButton *m_palette = nullptr;
    QPushButton *m_about = nullptr;
    QPushButton *m_logout = nullptr;
    QPushButton *m_homeButton = nullptr;
    QPushButton *m_crumbHome = nullptr;
    QWidget *m_accentBox = nullptr;
    QScrollArea *m_content = nullptr;
    // The scroll area's one widget: the view sits in its layout, created
    // there, so that changing views never moves a tree of widgets to
    // another parent (which would polish all of it again).
    QWidget *m_viewHolder = nullptr;
    QVBoxLayout *m_viewLayout = nullptr;
    QPointer<QWidget> m_view;      // the selected item's
    QPointer<QWidget> m_shownView; // on screen (the one before until the selected one's turn)
    bool m_viewPending = false;
};

} // namespace orvala
