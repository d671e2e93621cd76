#pragma once

#include "ui/shell/frame/moduledescriptor.h"
#include "ui/shell/shellcontext.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace orvala {

// The main view's router: the home screen (module launcher), or one module in
// its frame. It starts at home each time it is made.
class MainView : public QWidget
{
    Q_OBJECT
public:
    MainView(const ShellContext &context, QList<ModuleDescriptor> modules, QWidget *parent = nullptr);

    // "home" or the id of the module on screen.
    QString location() const { return m_location; }
    void showHome();
    void enterModule(const QString &moduleId);

Q_SIGNALS:
    void logsRequested();

private:
    void logout();

    ShellContext m_ctx;
    QList<ModuleDescriptor> m_modules;
    QString m_location;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_page;
};

} // namespace orvala
