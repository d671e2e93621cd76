#pragma once

#include "frame/moduledescriptor.h"
#include "shellcontext.h"

#include <QWidget>

namespace orvala {

// The home screen: the five modules to enter, diagnostics and logout.
class HomeView : public QWidget
{
    Q_OBJECT
public:
    HomeView(const ShellContext &context, const QList<ModuleDescriptor> &modules, QWidget *parent = nullptr);

Q_SIGNALS:
    void moduleRequested(const QString &moduleId);
    void logsRequested();
    void logoutRequested();
};

} // namespace orvala
