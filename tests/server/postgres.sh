#!/usr/bin/env bash
# postgres.sh start|stop DIR — a PostgreSQL server of Debian's postgresql for the server's
# tests and benchmarks, in a private folder under /tmp (data and unix socket; no TCP
# port), run as an unprivileged user: initdb refuses root, so as root the system user
# 'quillpg' is made the first time (useradd) and the server runs as it. `start` writes
# the libpq address of its database 'quilltest' to DIR/url; `stop` stops the server and
# removes its folder. Without Debian's postgresql: a line saying so and status 77 (the
# tests skip), or 1 when CI=true (CI installs it: tools/test-packages.txt).
set -euo pipefail
action=${1:-}
dir=${2:-}
[ -n "$dir" ] && { [ "$action" = start ] || [ "$action" = stop ]; } ||
    { echo "usage: postgres.sh start|stop DIR" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)
user=$(id -un)
as_user=()
if [ "$(id -u)" = 0 ]; then
    user=quillpg
    as_user=(runuser -u "$user" --)
fi

stop_server() {
    [ -f "$dir/home" ] || return 0
    local home
    home=$(cat "$dir/home")
    if [ -f "$home/data/postmaster.pid" ]; then
        "${as_user[@]}" "$bin/pg_ctl" -D "$home/data" -m fast -w stop >/dev/null 2>&1 ||
            "${as_user[@]}" "$bin/pg_ctl" -D "$home/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$home"
    rm -f "$dir/home" "$dir/url"
}

if [ "$action" = stop ]; then
    [ -n "$bin" ] && stop_server
    exit 0
fi

if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
    echo "SKIP: PostgreSQL is not installed (Debian's postgresql package): the PostgreSQL store's tests are skipped"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
mkdir -p "$dir"
stop_server  # one left by a run that was killed
if [ "$(id -u)" = 0 ] && ! id "$user" >/dev/null 2>&1; then
    # (Two build trees' tests may start at once: the user the other one made will do.)
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
        id "$user" >/dev/null
fi
home=$(mktemp -d /tmp/quillpg.XXXXXX)
echo "$home" >"$dir/home"
[ "$(id -u)" = 0 ] && chown "$user" "$home"
if ! "${as_user[@]}" "$bin/initdb" -D "$home/data" --auth=trust -E UTF8 --no-locale >"$home/initdb.log" 2>&1; then
    echo "postgres.sh: initdb failed:" >&2
    cat "$home/initdb.log" >&2
    exit 1
fi
if ! "${as_user[@]}" "$bin/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 60 \
        -o "-k $home -c listen_addresses='' -p 5432 -c max_connections=200" start >/dev/null; then
    echo "postgres.sh: the server did not start:" >&2
    cat "$home/server.log" >&2
    exit 1
fi
"${as_user[@]}" "$bin/createdb" -h "$home" -p 5432 quilltest
echo "postgresql:///quilltest?host=$home&port=5432&user=$user" >"$dir/url"
echo "PostgreSQL $("$bin/postgres" --version | awk '{print $3}') serves $(cat "$dir/url")"
