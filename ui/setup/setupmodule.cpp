#include "ui/setup/setupmodule.h"

namespace orvala::setup {

ModuleDescriptor setupModule(const ModuleContext & /*context*/)
{
    ModuleDescriptor module;
    module.id = QStringLiteral("setup");
    module.name = QStringLiteral("Setup");
    module.accent = QStringLiteral("zinc");
    module.icon = QStringLiteral("settings");
    module.items = {
        {QStringLiteral("dashboard"), QStringLiteral("Painel de Setup"), QStringLiteral("dashboard"), false, {}},
        {QStringLiteral("empresa"), QStringLiteral("Dados da Empresa"), QStringLiteral("building"), false, {}},
        {QStringLiteral("usuarios"), QStringLiteral("Usuários"), QStringLiteral("users"), false, {}},
        {QStringLiteral("permissoes"), QStringLiteral("Permissões"), QStringLiteral("key"), false, {}},
        {QStringLiteral("nfe-config"), QStringLiteral("Config. NF-e"), QStringLiteral("file-text"), false, {}},
        {QStringLiteral("certificado"), QStringLiteral("Certificado Digital"), QStringLiteral("shield"), false, {}},
        {QStringLiteral("impressoras"), QStringLiteral("Impressoras"), QStringLiteral("printer"), false, {}},
        {QStringLiteral("notificacoes"), QStringLiteral("Notificações"), QStringLiteral("bell"), true, {}},
        {QStringLiteral("integracao"), QStringLiteral("Integrações"), QStringLiteral("globe"), false, {}},
        {QStringLiteral("banco"), QStringLiteral("Banco de Dados"), QStringLiteral("database"), false, {}},
        {QStringLiteral("servidor"), QStringLiteral("Servidor"), QStringLiteral("server"), false, {}},
        {QStringLiteral("sefaz"), QStringLiteral("Verificar SEFAZ"), QStringLiteral("wifi"), true, {}},
    };
    return module;
}

} // namespace orvala::setup
