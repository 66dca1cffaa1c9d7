#!/usr/bin/env bash
# Ardour's own VST3 scanner indexes the bundle: its cache entry must name Pelta
# with our vendor, the dynamics category and a stereo main bus each way.
# Usage: ardour_scan_test.sh BUNDLE VENDOR
set -euo pipefail
bundle=$1
vendor=$2
source "$(dirname "$0")/../hosts/ardour/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private_home "$work"
scan "$bundle" "$work/log"
cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' | head -n1)
if [ -z "$cache" ]; then
  cat "$work/log" >&2
  fail "the scanner wrote no cache entry"
fi
cat "$cache"
status=0
for want in 'name="Pelta"' "vendor=\"$vendor\"" 'category="Fx|Dynamics"' 'n_inputs="2"' 'n_outputs="2"' \
            'n_aux_inputs="0"' 'n_aux_outputs="0"' 'uid="50454C33A1C64D2B8E5F1D073B92C6E4"'; do
  grep -qF "$want" "$cache" || { echo "FAIL: the cache entry lacks $want" >&2; status=1; }
done
grep -qF "$bundle" "$XDG_CACHE_HOME/ardour7/vst3_x64_blacklist.txt" 2>/dev/null &&
  { echo "FAIL: the scanner blacklisted the bundle" >&2; status=1; }
exit $status
