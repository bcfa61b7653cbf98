#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds.
# Sourced by run.sh and test.sh. Why each package is there: README.md.
set -euo pipefail

OMBRIX_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
    libsqlcipher-dev libssl-dev
    libzip-dev
    libicu-dev
    libexpat1-dev
    libgtest-dev libgmock-dev
    libbenchmark-dev
    fonts-noto-cjk
    qt6-translations-l10n
    poppler-utils
)

ombrix_install_packages()
{
    local missing=()
    for pkg in "${OMBRIX_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

ombrix_build()
{
    local preset=$1
    shift
    local dir="build/$preset"
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake --preset "$preset" "$@"
    fi
    cmake --build --preset "$preset"
}
