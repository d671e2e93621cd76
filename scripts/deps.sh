#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Orvala ERP.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite qt6-svg-dev libqt6svg6 libgl-dev
    qt6-image-formats-plugins
    qtkeychain-qt6-dev libzint-dev libxlsxwriter-dev libsqlite3-dev libssl-dev openssl
    libgtest-dev libgmock-dev libbenchmark-dev libminizip-dev
    clang-format
    dpkg-dev desktop-file-utils appstream
    fonts-dejavu-core
    dbus dbus-x11 gnome-keyring
    xvfb xauth
    locales libc-l10n
)
if [ "${ORVALA_CROSS_CHECK:-}" = 1 ]; then
    packages+=(g++-mingw-w64-x86-64)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Instalando: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The connection tests also run under the Brazilian locale, where the
# system's error texts are in Portuguese.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
    echo "Gerando o locale pt_BR.UTF-8"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd localedef -i pt_BR -c -f UTF-8 -A /usr/share/locale/locale.alias pt_BR.UTF-8
fi
