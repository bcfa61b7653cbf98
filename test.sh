#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test (window tests offscreen).
# OMBRIX_SANITIZE=1 ./test.sh also runs the core tests under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
ombrix_install_packages
ombrix_build ci
export QT_QPA_PLATFORM=offscreen
ctest --preset ci
if [ "${OMBRIX_SANITIZE:-0}" = "1" ]; then
    ombrix_build asan
    ctest --preset asan
fi
