#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, on the loopback address.
#
#   scripts/pg-test-cluster.sh start DIR   creates DIR, initdb's a cluster into it, starts the server
#                                          on a free port of 127.0.0.1 and prints the variables that
#                                          reach it (KIV_PG_HOST, KIV_PG_PORT, KIV_PG_USER, KIV_PG_DB),
#                                          also written to DIR/env
#   scripts/pg-test-cluster.sh stop DIR    stops that server and removes DIR
#
# The server runs as an unprivileged user: as root, the "postgres" user of Debian's package (or
# "nobody"); otherwise as the caller. It accepts connections from 127.0.0.1 only, without password.
# A cluster the package may have started on port 5432 is neither used nor disturbed.
set -euo pipefail

die() { echo "pg-test-cluster: $*" >&2; exit 1; }

[ $# -eq 2 ] || die "usage: $0 start|stop DIR"
action=$1
dir=$2

pg_bin() {
  local d
  if command -v pg_config >/dev/null 2>&1; then
    d=$(pg_config --bindir 2>/dev/null || true)
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  fi
  # Debian keeps the server programs out of PATH, one folder per major version: take the newest.
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)
  [ -n "$d" ] && [ -x "$d/initdb" ] && { echo "$d"; return; }
  d=$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/initdb)")
  [ -x "$d/initdb" ] && { echo "$d"; return; }
  die "no PostgreSQL server programs (initdb) found; scripts/install-deps.sh installs them"
}

run_as=""
as_owner() {
  if [ -n "$run_as" ]; then
    runuser -u "$run_as" -- "$@"
  else
    "$@"
  fi
}

if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then run_as=postgres; else run_as=nobody; fi
fi

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case "$action" in
start)
  bin=$(pg_bin)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ -e "$dir/data" ] && die "$dir/data exists already"
  # The server's user must be able to reach DIR through its parents (a folder made by mktemp -d is).
  if [ -n "$run_as" ]; then chown "$run_as" "$dir"; fi
  user=kiv
  as_owner "$bin/initdb" -D "$dir/data" -U "$user" --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; die "initdb failed"; }
  started=""
  for _ in $(seq 1 20); do
    port=$(( 20000 + RANDOM % 40000 ))
    port_in_use "$port" && continue
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  [ -n "$started" ] || { cat "$dir/server.log" >&2 || true; die "the server did not start"; }
  cat >"$dir/env" <<EOF
KIV_PG_HOST=127.0.0.1
KIV_PG_PORT=$port
KIV_PG_USER=$user
KIV_PG_DB=postgres
EOF
  cat "$dir/env"
  ;;
stop)
  [ -d "$dir" ] || exit 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    bin=$(pg_bin)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  die "usage: $0 start|stop DIR"
  ;;
esac
