#!/usr/bin/env bash
# Factory presets chosen one after another in a headless Ardour 7 session
# (ardour7-lua) through Ardour's own load_preset: after each, every control Ardour
# reads, and every value it saves in the session file, must be the preset's, and
# the plug-in's own state in the saved chunk must hold the preset's exact values.
# Usage: preset_test.sh BUNDLE PLUGIN VALUES LABEL=PROGRAM...
#   BUNDLE         the VST3 bundle, indexed by Ardour's scanner first
#   PLUGIN         what Ardour knows the plug-in by
#   VALUES         a program that, given a program number, prints "ID VALUE" for
#                  each control, in control order; with --live and the number, the
#                  plug-in's state in hex from its start through its live values
#   LABEL=PROGRAM  a preset's label and its program number, in the order loaded
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ $# -ge 4 ] || fail "usage: preset_test.sh BUNDLE PLUGIN VALUES LABEL=PROGRAM..."
bundle=$1 plugin=$2 values=$3
shift 3
command -v ardour7-lua > /dev/null || fail "ardour7-lua is missing (scripts/setup.sh installs the ardour package)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private_home "$work"
mkdir -p "$work/plugins"
ln -s "$bundle" "$work/plugins/$(basename "$bundle")"
export VST3_PATH=$work/plugins
scan "$work/plugins/$(basename "$bundle")" "$work/scan.log"

labels=() programs=()
for preset in "$@"; do
  labels+=("${preset%=*}")
  programs+=("${preset##*=}")
done
k=0
for program in "${programs[@]}"; do
  k=$((k + 1))
  "$values" "$program" > "$work/expected$k" || fail "the values of program $program: $values"
  "$values" --live "$program" > "$work/live$k" || fail "the state of program $program: $values"
done
controls=$(wc -l < "$work/expected1")

if ! lua_step preset "$work/lua.log" "rm -rf '$work/session'" \
       "$here/preset.lua" "$work" VST3 "$plugin" "$controls" "${labels[@]}" ||
   grep -q '^Error' "$work/lua.log" || ! grep -q "^preset ${#labels[@]}: " "$work/lua.log"; then
  cat "$work/lua.log" >&2
  fail "the preset step in ardour7-lua"
fi

# Ardour keeps control values as floats: within a float step of the value.
status=0
check() {  # check WHERE ID VALUE EXPECTED
  awk -v a="$3" -v b="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= 1e-6 * (m > 1 ? m : 1)) }' ||
    { echo "$1: control $2 is $3, the preset's value is $4" >&2; status=1; }
}
for k in $(seq 1 ${#labels[@]}); do
  label=${labels[$((k - 1))]}
  n=0
  while read -r id value; do
    read_back=$(sed -n "s/^$k: control $n = //p" "$work/lua.log")
    saved=$(grep -o "<Port id=\"$id\" value=\"[^\"]*\"" "$work/session/preset$k.ardour" | head -n1 |
            sed 's/.*value="\([^"]*\)"/\1/')
    [ -n "$read_back" ] || { echo "$label: Ardour read no control $n" >&2; status=1; }
    [ -n "$saved" ] || { echo "$label: the saved session holds no value of parameter $id" >&2; status=1; }
    [ -n "$read_back" ] && check "$label, read through Ardour" "$id" "$read_back" "$value"
    [ -n "$saved" ] && check "$label, saved in the session" "$id" "$saved" "$value"
    n=$((n + 1))
  done < "$work/expected$k"
  # The chunk's component state starts with its magic, "PLT3".
  state=$(sed -n 's/.*<chunk>\([^<]*\)<\/chunk>.*/\1/p' "$work/session/preset$k.ardour" | base64 -d | od -An -tx1 -v |
          tr -d ' \n' | awk '{ i = index($0, "504c5433"); if (i) print substr($0, i) }')
  live=$(cat "$work/live$k")
  [ "${state:0:${#live}}" = "$live" ] ||
    { echo "$label: the plug-in's saved state is not the preset's:" >&2
      echo "  saved ${state:0:${#live}}" >&2; echo "  wants $live" >&2; status=1; }
  [ $status -eq 0 ] && echo "preset $label: all $controls controls read back and saved as the preset's values, and the plug-in holds them exactly"
done
exit $status
