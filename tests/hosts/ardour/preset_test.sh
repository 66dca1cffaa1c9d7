#!/usr/bin/env bash
# A factory preset chosen in a headless Ardour 7 session (ardour7-lua) through
# Ardour's own load_preset: every control Ardour then reads, and every value it
# saves in the session file, must be the preset's.
# Usage: preset_test.sh BUNDLE PLUGIN PRESET EXPECTED...
#   BUNDLE    the VST3 bundle, indexed by Ardour's scanner first
#   PLUGIN    what Ardour knows the plug-in by
#   PRESET    the preset's label
#   EXPECTED  a command printing "ID VALUE" for each control, in control order
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ $# -ge 4 ] || fail "usage: preset_test.sh BUNDLE PLUGIN PRESET EXPECTED..."
bundle=$1 plugin=$2 preset=$3
shift 3
command -v ardour7-lua > /dev/null || fail "ardour7-lua is missing (scripts/setup.sh installs the ardour package)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private_home "$work"
mkdir -p "$work/plugins"
ln -s "$bundle" "$work/plugins/$(basename "$bundle")"
export VST3_PATH=$work/plugins
scan "$work/plugins/$(basename "$bundle")" "$work/scan.log"

"$@" > "$work/expected" || fail "the expected values: $*"
controls=$(wc -l < "$work/expected")
if ! timeout 300 ardour7-lua "$here/preset.lua" "$work" VST3 "$plugin" "$preset" "$controls" > "$work/lua.log" 2>&1 ||
   grep -q '^Error' "$work/lua.log" || ! grep -q "^preset: $preset\$" "$work/lua.log"; then
  cat "$work/lua.log" >&2
  fail "the preset step in ardour7-lua"
fi

# Ardour keeps control values as floats: within a float step of the value.
status=0
check() {  # check WHERE ID VALUE EXPECTED
  awk -v a="$3" -v b="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= 1e-6 * (m > 1 ? m : 1)) }' ||
    { echo "$1: control $2 is $3, the preset's value is $4" >&2; status=1; }
}
n=0
while read -r id value; do
  read_back=$(sed -n "s/^control $n = //p" "$work/lua.log")
  saved=$(grep -o "<Port id=\"$id\" value=\"[^\"]*\"" "$work/session/pelta.ardour" | head -n1 | sed 's/.*value="\([^"]*\)"/\1/')
  [ -n "$read_back" ] || { echo "Ardour read no control $n" >&2; status=1; }
  [ -n "$saved" ] || { echo "the saved session holds no value of parameter $id" >&2; status=1; }
  [ -n "$read_back" ] && check "read through Ardour" "$id" "$read_back" "$value"
  [ -n "$saved" ] && check "saved in the session" "$id" "$saved" "$value"
  n=$((n + 1))
done < "$work/expected"
[ $status -eq 0 ] && echo "preset $preset: all $controls controls read back and saved as the preset's values"
exit $status
