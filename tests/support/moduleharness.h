#pragma once

// A ModuleContext over the scripted session of ViewHarness: what a module's
// menu items hand to their views, with an application store in a temporary
// folder and a secret store in memory.

#include "tests/support/viewharness.h"
#include "ui/services/appstore.h"
#include "ui/services/memorysecretstore.h"
#include "ui/shell/frame/modulecontext.h"
#include "ui/shell/theme/thememanager.h"

#include <QTemporaryDir>

namespace orvala::test {

class ModuleHarness : public ViewHarness
{
public:
    ModuleContext context(ToastHost *toasts = nullptr) { return {catalogue, toasts, store, themes}; }

    QTemporaryDir dir;
    MemorySecretStore secrets;
    AppStore store{secrets, dir.filePath(QStringLiteral("store.json"))};
    theme::ThemeManager themes;
};

} // namespace orvala::test
