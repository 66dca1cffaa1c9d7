#!/usr/bin/env bash
# Runs a program with a /dev/shm of its own (a private mount namespace):
#   private_shm.sh PROGRAM [ARG...]
# JACK keeps its registry of servers in /dev/shm, eight servers per machine, and
# a server that was killed, not stopped, keeps its slot until the registry is
# removed by hand. A test's own JACK servers live and die in a private /dev/shm,
# so no stale slot of the machine can refuse them and none of theirs outlives
# the test. The program's exit status is the script's.
set -euo pipefail
command -v unshare >/dev/null || { echo "unshare not found: install the Debian package util-linux" >&2; exit 1; }
as_user=()
[ "$(id -u)" -eq 0 ] || as_user=(--user --map-root-user)
exec unshare "${as_user[@]}" --mount --propagation private \
  sh -c 'mount -t tmpfs -o mode=1777,size=256m pelta-shm /dev/shm && exec "$@"' private_shm "$@"
