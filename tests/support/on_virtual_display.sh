#!/usr/bin/env bash
# Runs a program on a virtual X display of its own:
#   on_virtual_display.sh PROGRAM [ARG...]
# Xvfb chooses a free display number itself and tells it when it is ready
# (-displayfd), so runs started at the same time, from one test run or from
# several, never share a display. -noreset keeps the server up between a test's
# connections: a reset after the last client leaves refuses the next one for a
# moment. The program's exit status is the script's.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb not found: install the Debian package xvfb (scripts/setup.sh does)" >&2
  exit 1
fi
ready=$(mktemp)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -f "$ready"
}
trap cleanup EXIT
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 2560x1600x24 3>"$ready" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$ready" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
if [ ! -s "$ready" ]; then
  echo "Xvfb gave no display within 10 s" >&2
  exit 1
fi
status=0
DISPLAY=":$(tr -d '[:space:]' <"$ready")" "$@" || status=$?
exit "$status"
