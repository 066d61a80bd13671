#!/usr/bin/env bash
# Runs a command beside a CUPS server of its own: cupsd on a private socket with its own spool,
# and one cups-pdf queue whose default paper is Letter, the system's default printer for the
# command (CUPS_SERVER names the socket). The queue's PDF files land in $KV_CUPS_PDF_DIR, and the
# documents the queue was given stay in $KV_CUPS_SPOOL_DIR (d<job>-001).
# cups-pdf runs only under a cupsd started by root, and takes its settings from /etc/cups: the
# queue's own file there (cups-pdf-<queue>.conf) is made for the run and removed after it.
# Exits 77 (skipped) with the reason when CUPS cannot be started here.
set -uo pipefail
skip() {
  echo "with-cups: skipped: $*" >&2
  exit 77
}
[ "$(id -u)" = 0 ] || skip "cupsd with the cups-pdf backend needs root"
command -v cupsd >/dev/null || skip "no cupsd (package cups)"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "no cups-pdf backend (package printer-driver-cups-pdf)"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || skip "no $ppd"
[ -d /etc/cups ] || skip "no /etc/cups"

work=$(mktemp -d /tmp/kv-cups.XXXXXX)
queue="kvtest-${work##*.}"
queue_conf=/etc/cups/cups-pdf-$queue.conf
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -f "$queue_conf"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT # ended from outside (a test's time limit): cupsd and the queue's file go too
mkdir -p "$work"/{etc,spool,cache,state,log,pdf}
mkdir -m 1777 "$work/tmp"
chmod 755 "$work" "$work/pdf"

cat >"$work/etc/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel warn
WebInterface No
Browsing No
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
User lp
Group lp
SystemGroup root
CONF
printf 'Out %s\nAnonDirName %s\nUserUMask 0022\n' "$work/pdf" "$work/pdf" >"$queue_conf"

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$work/cups.sock
for _ in $(seq 100); do
  [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null >&2
  skip "cupsd did not start"
fi
if ! lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" -o PageSize=Letter 2>"$work/log/lpadmin" ||
  ! lpadmin -d "$queue" 2>>"$work/log/lpadmin"; then
  echo "with-cups: the queue could not be made: $(cat "$work/log/lpadmin")" >&2
  exit 1
fi

export KV_CUPS_QUEUE=$queue KV_CUPS_PDF_DIR=$work/pdf KV_CUPS_SPOOL_DIR=$work/spool
"$@"
status=$?
[ "$status" = 0 ] || tail -n 30 "$work/log/error_log" >&2
exit "$status"
