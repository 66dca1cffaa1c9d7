#!/usr/bin/env bash
# Ardour's own VST3 scanner indexes the bundle: its cache entry must name Pelta
# with our vendor, the dynamics category and a stereo main bus each way.
# Usage: ardour_scan_test.sh BUNDLE VENDOR
set -euo pipefail
bundle=$1
vendor=$2
scanner=$(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$' | head -n1 || true)
if [ -z "$scanner" ] || [ ! -x "$scanner" ]; then
  echo "FAIL: Ardour's ardour-vst3-scanner is missing (scripts/setup.sh installs the ardour package)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A cache and configuration of its own; the scanner needs the package's libraries.
export HOME=$work XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
LD_LIBRARY_PATH=$(dirname "$scanner") timeout 120 "$scanner" -f "$bundle" > "$work/log" 2>&1 || {
  cat "$work/log" >&2
  echo "FAIL: the scanner failed on $bundle" >&2
  exit 1
}
cache=$(find "$work/cache" -name '*.v3i' | head -n1)
if [ -z "$cache" ]; then
  cat "$work/log" >&2
  echo "FAIL: the scanner wrote no cache entry" >&2
  exit 1
fi
cat "$cache"
status=0
for want in 'name="Pelta"' "vendor=\"$vendor\"" 'category="Fx|Dynamics"' 'n_inputs="2"' 'n_outputs="2"' \
            'n_aux_inputs="0"' 'n_aux_outputs="0"' 'uid="50454C33A1C64D2B8E5F1D073B92C6E4"'; do
  grep -qF "$want" "$cache" || { echo "FAIL: the cache entry lacks $want" >&2; status=1; }
done
grep -qF "$bundle" "$work/cache/ardour7/vst3_x64_blacklist.txt" 2>/dev/null &&
  { echo "FAIL: the scanner blacklisted the bundle" >&2; status=1; }
exit $status
