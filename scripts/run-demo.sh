#!/usr/bin/env bash
# Sets up and builds the client and the demo server, starts the server on
# loopback in the background (it creates and seeds its database when there is
# none), then the client; stops the server when the client exits.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orvala-erp orvala-demo-server

# The client's data folder for the demo, with a ready profile for the local
# server (made once; the operator's later changes are kept). The database
# password is not written into the file: the login view asks for it.
data_dir="${ORVALA_DEMO_CLIENT_DIR:-$HOME/.local/share/OrvalaERP-demo}"
mkdir -p "$data_dir"
if [ ! -f "$data_dir/orvala-erp-store.json" ]; then
    cat >"$data_dir/orvala-erp-store.json" <<'JSON'
{"state":{"defaultProfileId":"demolocal","lastEmpresaCod":null,"lastLogin":"admin","profiles":[{"ambienteNfe":2,"database":"orvala_demo","id":"demolocal","nome":"Demo local","orvalafiscalUrl":"","porta":9090,"portaDB":5432,"salvarSenha":false,"senha":"","servidor":"127.0.0.1","servidorDB":"127.0.0.1","usuario":"orvala"}],"theme":"dark"},"version":0}
JSON
fi

server_log=$(mktemp)
./build/release/server/orvala-demo-server --listen 127.0.0.1:9090 >"$server_log" 2>&1 &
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
  Perfil:          "Demo local" (já configurado)
  Banco de dados:  orvala_demo   usuário: orvala   senha: orvala (pedida ao conectar)
  Usuário ERP:     admin / admin  (acesso a todas as empresas)
  Outros usuários: mariana, carlos, joana / demo

TEXT

./build/release/app/orvala-erp --data-dir "$data_dir" "$@"
