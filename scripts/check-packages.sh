#!/usr/bin/env bash
# CI's check of the Debian packages: the desktop entry and the AppStream
# file validated, the packages built, installed on this machine, the three
# programs asked for their version, the installed demo server started on a
# free loopback port and asked one command by the installed orvala-cli, and
# the packages removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

desktop-file-validate packaging/orvala-erp.desktop
appstreamcli validate --no-net packaging/com.orvala.erp.metainfo.xml

bash scripts/package.sh
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq ./dist/*.deb
trap 'DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get remove -y -qq orvala-erp orvala-demo-server >/dev/null || true' EXIT

cli=$(/usr/bin/orvala-cli --version)
client=$(/usr/bin/orvala-erp --version)
server=$(/usr/bin/orvala-demo-server --version)
echo "$cli / $client / $server"
[ "${cli#orvala-cli }" = "${client#orvala-erp }" ] && [ "${cli#orvala-cli }" = "${server#orvala-demo-server }" ] \
    || { echo "versões diferentes" >&2; exit 1; }
test -f /usr/share/applications/orvala-erp.desktop
test -f /usr/share/icons/hicolor/48x48/apps/orvala-erp.png
test -f /usr/share/icons/hicolor/scalable/apps/orvala-erp.svg
test -f /usr/share/metainfo/com.orvala.erp.metainfo.xml
test -f /usr/lib/systemd/user/orvala-demo-server.service

work=$(mktemp -d)
/usr/bin/orvala-demo-server --listen 127.0.0.1:0 --data "$work/demo.sqlite" >"$work/server.out" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get remove -y -qq orvala-erp orvala-demo-server >/dev/null || true; rm -rf "$work"' EXIT
port=""
for _ in $(seq 1 600); do
    port=$(sed -n 's/.*escutando em 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.out" >&2; exit 1; }
answer=$(ORVALA_DB_PASSWORD=orvala /usr/bin/orvala-cli --host 127.0.0.1 --port "$port" --database orvala_demo \
    --user orvala auth.ping '{}')
echo "$answer"
echo "$answer" | grep -q '"status":"ok"'
echo "pacotes instalados, executados e removidos"
