/*
 * Describes the Setup module to the shell: its id, name, accent colour, icon and ordered menu
 * items. Each item gives an id, a label, an icon name, a flag and a view factory. Only the
 * dashboard, certificate and SEFAZ items have factories; the rest pass an empty one. The factories
 * capture the context by value, so each factory keeps its own copy for whenever a view is built.
 */
#include "ui/setup/setupmodule.h"

#include "ui/setup/certificateview.h"
#include "ui/setup/sefazview.h"
#include "ui/setup/setupdashboardview.h"

namespace orvala::setup {

ModuleDescriptor setupModule(const ModuleContext &context)
{
    ModuleDescriptor module;
    module.id = QStringLiteral("setup");
    module.name = QStringLiteral("Setup");
    module.accent = QStringLiteral("zinc");
    module.icon = QStringLiteral("settings");
    // The dashboard tiles emit "nfe-config", "certificado", "usuarios" and "empresa", all of which
    // are ids in this list, so renaming an id here also means changing the matching tile.
    module.items = {
        {QStringLiteral("dashboard"), QStringLiteral("Painel de Setup"), QStringLiteral("dashboard"), false,
         [context](QWidget *parent) { return new SetupDashboardView(context, parent); }},
        {QStringLiteral("empresa"), QStringLiteral("Dados da Empresa"), QStringLiteral("building"), false, {}},
        {QStringLiteral("usuarios"), QStringLiteral("Usuários"), QStringLiteral("users"), false, {}},
        {QStringLiteral("permissoes"), QStringLiteral("Permissões"), QStringLiteral("key"), false, {}},
        {QStringLiteral("nfe-config"), QStringLiteral("Config. NF-e"), QStringLiteral("file-text"), false, {}},
        {QStringLiteral("certificado"), QStringLiteral("Certificado Digital"), QStringLiteral("shield"), false,
         [context](QWidget *parent) { return new CertificateView(context, parent); }},
        {QStringLiteral("impressoras"), QStringLiteral("Impressoras"), QStringLiteral("printer"), false, {}},
        {QStringLiteral("notificacoes"), QStringLiteral("Notificações"), QStringLiteral("bell"), true, {}},
        {QStringLiteral("integracao"), QStringLiteral("Integrações"), QStringLiteral("globe"), false, {}},
        {QStringLiteral("banco"), QStringLiteral("Banco de Dados"), QStringLiteral("database"), false, {}},
        {QStringLiteral("servidor"), QStringLiteral("Servidor"), QStringLiteral("server"), false, {}},
        {QStringLiteral("sefaz"), QStringLiteral("Verificar SEFAZ"), QStringLiteral("wifi"), true,
         [context](QWidget *parent) { return new SefazView(context, parent); }},
    };
    return module;
}

} // namespace orvala::setup
