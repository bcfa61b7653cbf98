#!/usr/bin/env bash
# Runs every fuzz target for N seconds (default 60), one after another.
#   fuzz/run_all.sh [seconds] [target …]
# Builds the "fuzz" preset first when it is missing. New inputs go to build/fuzz/corpus/<target>/;
# the seeds in fuzz/corpus/<target>/ are only read. A crash, leak or timeout leaves its input in
# fuzz/artifacts/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(formula fields textfile ini customformula initials pipelist formulatable formulatablexlsx manifest updatelist updatepackage detaildata)

if [ ! -f build/fuzz/CMakeCache.txt ]; then
    cmake --preset fuzz
fi
cmake --build --preset fuzz -j "${OMBRIX_FUZZ_JOBS:-2}"

mkdir -p fuzz/artifacts
status=0
for target in "${targets[@]}"; do
    work="build/fuzz/corpus/$target"
    mkdir -p "$work"
    echo "== fuzz_$target for ${seconds}s"
    if ! "build/fuzz/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="fuzz/artifacts/$target-"; then
        echo "!! fuzz_$target failed: see fuzz/artifacts/$target-*"
        status=1
    fi
done
exit $status
