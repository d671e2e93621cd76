#!/usr/bin/env bash
# Sets up and builds the client and the demo server, starts the server on
# loopback in the background (it creates and seeds its database when there is
# none), then the client; stops the server when the client exits.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset dev -DORVALA_BUILD_TESTS=OFF -DORVALA_BUILD_BENCH=OFF >/dev/null
cmake --build --preset dev --target orvala-erp orvala-demo-server

server_log=$(mktemp)
./build/dev/server/orvala-demo-server --listen 127.0.0.1:9090 >"$server_log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -f "$server_log"' EXIT

# Wait for the server to listen (the first start also seeds the database).
for _ in $(seq 1 100); do
    grep -q "escutando em" "$server_log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        cat "$server_log" >&2
        echo "O servidor de demonstração não iniciou." >&2
        exit 1
    fi
    sleep 0.1
done
cat "$server_log"

cat <<'TEXT'

Credenciais de demonstração
  Servidor:        127.0.0.1, porta 9090
  Banco de dados:  orvala_demo   usuário: orvala   senha: orvala
  Usuário ERP:     admin / admin  (acesso a todas as empresas)
  Outros usuários: mariana, carlos, joana / demo

TEXT

./build/dev/app/orvala-erp "$@"
