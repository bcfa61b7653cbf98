#!/usr/bin/env bash
# Builds and starts Ombrix. With arguments, runs the command-line front end with them instead:
#   ./run.sh eval "2+10g100*3"
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
ombrix_install_packages
ombrix_build release >&2

if [ $# -gt 0 ]; then
    exec build/release/bin/ombrix-cli "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "没有图形显示（DISPLAY 未设置），改为运行命令行程序 / No display: showing the command-line program instead."
    exec build/release/bin/ombrix-cli --help
fi
exec build/release/bin/ombrix
