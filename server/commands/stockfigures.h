#pragma once

// What the stock figures of the Inventory dashboard share: the products
// they are about and the one rule that calls a balance critical.

namespace orvala::server::stock {

// The company's active products that keep stock (binds the company once):
// `cod`, `nome`, `categoria` (empty when none), `saldo` (the balance, the
// sum of the company's movements, to four decimals), `estmin`, `custo`,
// `preco`.
inline constexpr char kStockProducts[] =
    "SELECT p.cod, p.nome, COALESCE(NULLIF(c.nome, ''), p.categoria) AS categoria, ROUND(p.estoque, 4) AS saldo, "
    "p.estoque_minimo AS estmin, p.custo, p.preco FROM produto p "
    "LEFT JOIN produto_categoria c ON c.cod = p.codctaprd "
    "WHERE p.empresa_cod = ? AND p.ativo = 1 AND p.ctrlstq = 1";

// The critical status of a row of kStockProducts: `zerado` at 0, `negativo`
// below 0, `critico` above 0 but below the minimum, else NULL.
inline constexpr char kCriticalStatus[] = "CASE WHEN saldo = 0 THEN 'zerado' WHEN saldo < 0 THEN 'negativo' "
                                          "WHEN saldo < estmin THEN 'critico' END";

} // namespace orvala::server::stock
