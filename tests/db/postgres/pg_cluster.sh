#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests:
#   pg_cluster.sh start FOLDER   makes a new cluster in FOLDER/data and starts it
#   pg_cluster.sh stop FOLDER    stops it and removes FOLDER
# The server listens only on the Unix socket FOLDER/.s.PGSQL.5432 (no TCP).
# Its superuser is "vesk" with the password "vesk-test" (scram), so clients
# really send one. PostgreSQL refuses to run as root: as root the cluster
# belongs to an unprivileged user (VESK_TEST_PG_OS_USER, default nobody).
# Durability is off (fsync, synchronous commit): the data dies with the run.
# JIT is off: the tests' queries are tiny.
set -euo pipefail

action=${1:?start or stop}
folder=${2:?socket folder}
bin=${VESK_PG_BIN:-}
if [[ -z "$bin" ]]; then
  for candidate in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    [[ -x "$candidate/pg_ctl" ]] && { bin=$candidate; break; }
  done
fi
[[ -n "$bin" && -x "$bin/pg_ctl" ]] || { echo "pg_cluster: no PostgreSQL server binaries (Debian package postgresql)" >&2; exit 1; }

os_user=""
if [[ $(id -u) -eq 0 ]]; then
  os_user=${VESK_TEST_PG_OS_USER:-nobody}
  id "$os_user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$os_user"
fi
as_owner() {
  if [[ -n "$os_user" ]]; then runuser -u "$os_user" -- "$@"; else "$@"; fi
}

stop() {
  if [[ -f "$folder/data/postmaster.pid" ]]; then
    as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

case "$action" in
  stop)
    stop
    ;;
  start)
    stop  # what a killed run left behind
    mkdir -p "$folder"
    chmod 0700 "$folder"
    [[ -n "$os_user" ]] && chown "$os_user" "$folder"
    printf 'vesk-test\n' >"$folder/pwfile"
    [[ -n "$os_user" ]] && chown "$os_user" "$folder/pwfile"
    as_owner "$bin/initdb" -D "$folder/data" -U vesk --pwfile="$folder/pwfile" --auth=scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 --no-sync >"$folder/initdb.log" 2>&1 ||
      { cat "$folder/initdb.log" >&2; exit 1; }
    rm -f "$folder/pwfile"
    cat >>"$folder/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$folder'
unix_socket_permissions = 0777
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 64MB
jit = off
EOF
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 start >/dev/null ||
      { cat "$folder/server.log" >&2; exit 1; }
    echo "pg_cluster: PostgreSQL running on $folder"
    ;;
  *)
    echo "pg_cluster: unknown action $action" >&2
    exit 2
    ;;
esac
