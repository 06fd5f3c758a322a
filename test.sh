#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: on SQLite, then the tests with a
# database fixture again on a throwaway PostgreSQL server through Qt's PostgreSQL driver, and the
# data-layer tests once more through Qt's ODBC driver and the PostgreSQL ODBC driver.
#
#   KIV_TEST_DB="sqlite"          ./test.sh   one backend only (or "postgres", "postgres-odbc",
#                                             or a list: KIV_TEST_DB="sqlite postgres")
#   KIV_PG_HOST=... KIV_PG_PORT=... KIV_PG_USER=... KIV_PG_PASSWORD=... KIV_PG_DB=...
#                                             a PostgreSQL server of your own instead of the
#                                             throwaway one (each test works in its own schema)
# Further arguments go to ctest (e.g. -R test_dataset).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen

backends=${KIV_TEST_DB:-sqlite postgres postgres-odbc}
unset KIV_TEST_DB

cluster=""
stop_cluster() {
  if [ -n "$cluster" ]; then
    ./scripts/pg-test-cluster.sh stop "$cluster" || true
    cluster=""
  fi
}
trap stop_cluster EXIT
trap 'exit 130' INT TERM

status=0
for backend in $backends; do
  case "$backend" in
    sqlite) labels=() ;;
    postgres) labels=(-L server) ;;       # the tests that build a database fixture
    postgres-odbc) labels=(-L data) ;;    # the data layer
    *) echo "test.sh: unknown backend \"$backend\" (sqlite, postgres, postgres-odbc)" >&2; exit 2 ;;
  esac
  if [ "$backend" != sqlite ] && [ -z "${KIV_PG_PORT:-}" ]; then
    cluster=$(mktemp -d)
    env_lines=$(./scripts/pg-test-cluster.sh start "$cluster")
    while IFS='=' read -r key value; do export "$key=$value"; done <<<"$env_lines"
    echo "PostgreSQL test server on $KIV_PG_HOST:$KIV_PG_PORT"
  fi
  echo "=== Tests on $backend ==="
  started=$(date +%s)
  (cd "$BUILD_DIR" && KIV_TEST_DB=$backend ctest --output-on-failure -j"$(nproc)" "${labels[@]}" "$@") || status=1
  echo "=== $backend: $(( $(date +%s) - started )) s ==="
done
exit $status
