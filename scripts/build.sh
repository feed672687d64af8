#!/usr/bin/env bash
# Configures and builds ornament into build/, installing what is missing first.
#   scripts/build.sh          the programs only
#   scripts/build.sh test     the programs, the tests and the benchmarks
# ORNAMENT_WERROR=ON turns warnings into errors (CI sets it); ORNAMENT_WEB_DIR
# names a web build (scripts/web-build) for the tests to test too.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == test ]]; then
  scripts/setup.sh run test
  testing=ON
else
  scripts/setup.sh run
  testing=OFF
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing" \
  -DORNAMENT_WERROR="${ORNAMENT_WERROR:-OFF}" -DORNAMENT_WEB_DIR="${ORNAMENT_WEB_DIR:-}" >/dev/null
cmake --build build -j"$(nproc)"
