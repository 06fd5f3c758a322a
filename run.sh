#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database on first use, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target kiv

ROOT=$(pwd)
KIV="$ROOT/$BUILD_DIR/src/app/kiv"
WORK=${KIV_WORKDIR:-$ROOT/demo}
mkdir -p "$WORK"
if [ ! -f "$WORK/demo.sqlite" ]; then
  echo "Creating the demo database in $WORK/demo.sqlite ..."
  "$KIV" --create-demo-db "$WORK/demo.sqlite"
fi
if [ ! -f "$WORK/config.txt" ]; then
  printf 'driver: sqlite\nserver: localhost\ndb: demo.sqlite\n' > "$WORK/config.txt"
fi
cd "$WORK"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found; starting under Xvfb."
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$KIV" "$@"
fi
exec "$KIV" "$@"
