// Companies, ERP users, profiles and their functions: what login needs.

#include "server/cnpj.h"
#include "server/passwordhash.h"
#include "server/schemapart.h"
#include "server/serversettings.h"

#include <QSet>

namespace orvala::server {

namespace {

// One company row to seed; its cod comes from its position in kCompanies, starting at 1.
struct CompanySeed
{
    const char *nome;
    const char *fantazia;
    const char *cnpjBase; // 12 digits; the check digits are computed
    const char *ie;
    const char *uf;
    const char *cidade;
};

// Their order fixes their cod, and cods 1 to 3 are referenced by UserSeed::empresas and the staff
// generator.
const CompanySeed kCompanies[] = {
    {"Distribuidora Ipê Amarelo Ltda", "Ipê Amarelo Distribuidora", "278659430001", "244.381.902.117", "SP",
     "Campinas"},
    {"Comercial Serra Verde de Alimentos Ltda", "Serra Verde Atacado", "412380760001", "062.118.453.0091", "MG",
     "Belo Horizonte"},
    {"Costa Azul Comércio de Materiais Ltda", "Costa Azul Materiais", "086723150001", "25.774.910-6", "SC",
     "Florianópolis"},
};

// A function a profile can be granted; cod is the text key stored in funcao and perfil_funcao.
struct FunctionSeed
{
    const char *cod;
    const char *modulo;
    const char *nome;
};

// Listing order becomes the ordem column, 1 to 32.
const FunctionSeed kFunctions[] = {
    {"comercial.dashboard", "comercial", "Painel de Vendas"},
    {"comercial.pedidos", "comercial", "Pedidos de Venda"},
    {"comercial.clientes", "comercial", "Clientes"},
    {"comercial.caixas", "comercial", "Caixas"},
    {"comercial.precos", "comercial", "Tabelas de Preço"},
    {"comercial.fiscal", "comercial", "Regras Fiscais"},
    {"comercial.nfe", "comercial", "NF-e Emitidas"},
    {"comercial.relatorios", "comercial", "Relatórios de Vendas"},
    {"comercial.config", "comercial", "Configurações de Vendas"},
    {"compras.dashboard", "compras", "Painel de Compras"},
    {"compras.pedidos", "compras", "Pedidos de Compra"},
    {"compras.fornecedores", "compras", "Fornecedores"},
    {"compras.cotacoes", "compras", "Cotações"},
    {"compras.nfe_entrada", "compras", "NF-e de Entrada"},
    {"estoque.dashboard", "estoque", "Painel de Estoque"},
    {"estoque.produtos", "estoque", "Produtos"},
    {"estoque.movimentacoes", "estoque", "Movimentações"},
    {"estoque.documentos", "estoque", "Entradas e Saídas"},
    {"estoque.etiquetas", "estoque", "Etiquetas"},
    {"estoque.relatorios", "estoque", "Relatórios de Estoque"},
    {"estoque.config", "estoque", "Configurações do Estoque"},
    {"financeiro.dashboard", "financeiro", "Painel Financeiro"},
    {"financeiro.receber", "financeiro", "Contas a Receber"},
    {"financeiro.pagar", "financeiro", "Contas a Pagar"},
    {"financeiro.fluxo", "financeiro", "Fluxo de Caixa"},
    {"financeiro.extrato", "financeiro", "Extrato Bancário"},
    {"financeiro.conciliacao", "financeiro", "Conciliação Bancária"},
    {"financeiro.dre", "financeiro", "DRE"},
    {"setup.dashboard", "setup", "Painel de Configuração"},
    {"setup.certificado", "setup", "Certificado Digital"},
    {"setup.sefaz", "setup", "Verificar SEFAZ"},
    {"setup.usuarios", "setup", "Gerenciar Usuários"},
};

// A profile with an explicit cod, referenced by UserSeed::perfil and by the staff's perfil draw.
struct ProfileSeed
{
    int cod;
    const char *nome;
    QStringList modules; // every function of these modules; "*" for all
};

// Codes 1 to 6 are used as plain numbers below; the staff draw perfil from between(2, 6).
const ProfileSeed kProfiles[] = {
    {1, "Administrador", {QStringLiteral("*")}},
    {2, "Gerente Comercial", {QStringLiteral("comercial"), QStringLiteral("compras"), QStringLiteral("estoque")}},
    {3, "Vendedor", {QStringLiteral("comercial")}},
    {4, "Financeiro", {QStringLiteral("financeiro")}},
    {5, "Estoquista", {QStringLiteral("estoque"), QStringLiteral("compras")}},
    {6, "Comprador", {QStringLiteral("compras")}},
};

// A login-capable user: perfil is a ProfileSeed cod and empresas lists company cods.
struct UserSeed
{
    const char *login;
    const char *nome;
    int perfil;
    QList<int> empresas;
    bool admin; // password from --admin-password, else from --demo-password
};

// The users one can log in as; the rest of the staff is generated below and
// has no password until an administrator sets one.
const UserSeed kUsers[] = {
    {"admin", "Administrador do Sistema", 1, {1, 2, 3}, true},
    {"mariana", "Mariana Souza Lima", 3, {1, 2}, false},
    {"carlos", "Carlos Eduardo Pereira", 4, {1, 2, 3}, false},
    {"joana", "Joana Ribeiro Castro", 5, {3}, false},
};

// Name parts for the generated staff, picked by index through the seed generator.
const char *const kFirstNames[] = {"Ana",      "Bruno",   "Camila",  "Diego",   "Eduarda", "Felipe",  "Gabriela",
                                   "Henrique", "Isabela", "João",    "Larissa", "Marcos",  "Natália", "Otávio",
                                   "Patrícia", "Rafael",  "Sabrina", "Thiago",  "Vanessa", "Wesley"};
const char *const kSurnames[] = {"Almeida",  "Barbosa", "Cardoso", "Dias",   "Esteves",  "Fernandes", "Gomes",
                                 "Honorato", "Izidoro", "Jesus",   "Lopes",  "Moreira",  "Nogueira",  "Oliveira",
                                 "Pinto",    "Queiroz", "Rocha",   "Santos", "Teixeira", "Vieira"};

// Builds a login from a name. NFD splits accented letters into a base letter plus a mark, and only
// a to z and dots survive the filter after lowercasing. Example: "João.Gomes" becomes
// "joao.gomes"; spaces would be dropped too.
QString asciiLogin(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    for (const QChar c : decomposed) {
        if ((c >= u'a' && c <= u'z') || c == u'.')
            out.append(c);
    }
    return out;
}

// Inserts in dependency order: companies and functions, then profiles with their grants, then
// users with their company links. The first failed insert stops the seed and returns false, with
// exec leaving the message in s.
bool seed(SeedContext &s)
{
    int cod = 1;
    for (const CompanySeed &c : kCompanies) {
        // Every company gets ambiente_nfe 2 and a criado_em three years before s.today.
        if (!s.exec(QStringLiteral("INSERT INTO empresa (cod, nome, fantazia, cnpj, ie, uf, cidade, ambiente_nfe, "
                                   "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, 2, ?)"),
                    {cod++, QString::fromUtf8(c.nome), QString::fromUtf8(c.fantazia),
                     cnpj::withCheckDigits(QString::fromLatin1(c.cnpjBase)), QString::fromLatin1(c.ie),
                     QString::fromLatin1(c.uf), QString::fromUtf8(c.cidade),
                     s.today.addYears(-3).toString(Qt::ISODate)}))
            return false;
    }
    int order = 0;
    for (const FunctionSeed &f : kFunctions) {
        if (!s.exec(QStringLiteral("INSERT INTO funcao (cod, modulo, nome, ordem) VALUES (?, ?, ?, ?)"),
                    {QString::fromLatin1(f.cod), QString::fromLatin1(f.modulo), QString::fromUtf8(f.nome), ++order}))
            return false;
    }
    for (const ProfileSeed &p : kProfiles) {
        if (!s.exec(QStringLiteral("INSERT INTO perfil (cod, nome) VALUES (?, ?)"), {p.cod, QString::fromUtf8(p.nome)}))
            return false;
        for (const FunctionSeed &f : kFunctions) {
            // "*" grants every function; otherwise a function is granted when its module is
            // listed. Example: profile 5 gets the 7 estoque and 5 compras functions, 12 rows.
            if (p.modules.contains(u"*") || p.modules.contains(QString::fromLatin1(f.modulo))) {
                if (!s.exec(QStringLiteral("INSERT INTO perfil_funcao (perfil_cod, funcao_cod) VALUES (?, ?)"),
                            {p.cod, QString::fromLatin1(f.cod)}))
                    return false;
            }
        }
    }

    // Inserts one usuario row with ativo 1, plus one usuario_empresa row per listed company. An
    // invalid QVariant as hash is bound as NULL for senha_hash.
    auto addUser = [&s](int cod, const QString &login, const QString &nome, int perfil, const QList<int> &empresas,
                        const QVariant &hash, const QString &since) {
        // The e-mail is the login followed by one fixed domain.
        const QString email = login + QStringLiteral("@ipeamarelo.com.br");
        if (!s.exec(QStringLiteral("INSERT INTO usuario (cod, login, nome, email, perfil_cod, senha_hash, ativo, "
                                   "criado_em) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                    {cod, login, nome, email, perfil, hash, since}))
            return false;
        for (int e : empresas) {
            if (!s.exec(QStringLiteral("INSERT INTO usuario_empresa (usuario_cod, empresa_cod) VALUES (?, ?)"),
                        {cod, e}))
                return false;
        }
        return true;
    };

    // Both loops share userCod, so the listed users take cods 1 to 4 and the 60 staff follow with
    // 5 to 64.
    int userCod = 0;
    // Holds every login handed out so far, the fixed ones included, so generated logins avoid
    // them.
    QSet<QString> logins;
    for (const UserSeed &u : kUsers) {
        const QString login = QString::fromLatin1(u.login);
        logins.insert(login);
        // The admin flag picks which settings password is hashed; each call gets a new salt.
        const QString hash = passwordhash::hash(u.admin ? s.settings.adminPassword : s.settings.demoPassword);
        if (!addUser(++userCod, login, QString::fromUtf8(u.nome), u.perfil, u.empresas, hash,
                     s.today.addYears(-2).toString(Qt::ISODate)))
            return false;
    }
    // The staff: enough people for a full page of users in the first company.
    SeedRandom rng(20240611);
    const int staff = 60;
    for (int i = 0; i < staff; ++i) {
        const QString first = QString::fromUtf8(kFirstNames[rng.between(0, std::size(kFirstNames) - 1)]);
        const QString last1 = QString::fromUtf8(kSurnames[rng.between(0, std::size(kSurnames) - 1)]);
        const QString last2 = QString::fromUtf8(kSurnames[rng.between(0, std::size(kSurnames) - 1)]);
        // The login uses the first name and the second surname only, while the stored name also
        // carries the first surname.
        QString login = asciiLogin(first + u'.' + last2);
        // A taken login gets a number appended, starting at 2: a second "ana.dias" becomes
        // "ana.dias2", a third "ana.dias3".
        for (int n = 2; logins.contains(login); ++n)
            login = asciiLogin(first + u'.' + last2) + QString::number(n);
        logins.insert(login);
        // Every staff member is in company 1; companies 2 and 3 are each added on a separate draw
        // coming out 0.
        QList<int> empresas{1};
        if (rng.between(0, 3) == 0)
            empresas << 2;
        if (rng.between(0, 4) == 0)
            empresas << 3;
        const int perfil = rng.between(2, 6);
        // criado_em lies a drawn between(10, 900) number of days before s.today.
        const QString since = s.today.addDays(-rng.between(10, 900)).toString(Qt::ISODate);
        if (!addUser(++userCod, login, first + u' ' + last1 + u' ' + last2, perfil, empresas, QVariant(), since))
            return false;
    }
    return true;
}

// Part "base" has order 0, so schemaParts places it before any part with a higher order. Its
// statements create the tables that seed fills.
const SchemaPart kPart{
    "base",
    0,
    {{
        QStringLiteral(
            "CREATE TABLE empresa (cod INTEGER PRIMARY KEY, nome TEXT NOT NULL, fantazia TEXT NOT NULL, "
            "cnpj TEXT NOT NULL UNIQUE, ie TEXT NOT NULL DEFAULT '', uf TEXT NOT NULL, cidade TEXT NOT NULL, "
            "ambiente_nfe INTEGER NOT NULL DEFAULT 2, ativa INTEGER NOT NULL DEFAULT 1, "
            "criado_em TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE funcao (cod TEXT PRIMARY KEY, modulo TEXT NOT NULL, nome TEXT NOT NULL, "
                       "ordem INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE perfil (cod INTEGER PRIMARY KEY, nome TEXT NOT NULL UNIQUE)"),
        QStringLiteral("CREATE TABLE perfil_funcao (perfil_cod INTEGER NOT NULL REFERENCES perfil(cod), "
                       "funcao_cod TEXT NOT NULL REFERENCES funcao(cod), PRIMARY KEY (perfil_cod, funcao_cod))"),
        QStringLiteral("CREATE TABLE usuario (cod INTEGER PRIMARY KEY, login TEXT NOT NULL UNIQUE, nome TEXT NOT NULL, "
                       "email TEXT NOT NULL DEFAULT '', perfil_cod INTEGER NOT NULL REFERENCES perfil(cod), "
                       "senha_hash TEXT, ativo INTEGER NOT NULL DEFAULT 1, criado_em TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE usuario_empresa (usuario_cod INTEGER NOT NULL REFERENCES usuario(cod), "
                       "empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), PRIMARY KEY (usuario_cod, empresa_cod))"),
        QStringLiteral("CREATE INDEX usuario_empresa_empresa ON usuario_empresa (empresa_cod, usuario_cod)"),
        QStringLiteral("CREATE INDEX usuario_nome ON usuario (nome)"),
    }},
    &seed,
};
// Constructing this static object appends kPart to the schema list during static initialisation.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
