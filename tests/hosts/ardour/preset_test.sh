#!/usr/bin/env bash
# Factory presets chosen one after another in a headless Ardour 7 session
# (ardour7-lua) through Ardour's own load_preset: after each, every control Ardour
# reads, and every value it saves in the session file, must be the preset's.
# Usage: preset_test.sh TYPE MODULE PLUGIN VALUES LABEL=PROGRAM...
#   TYPE           VST3 (MODULE a bundle) or LXVST (MODULE a Linux VST2 library),
#                  indexed by Ardour's scanner first
#   PLUGIN         what Ardour knows the plug-in by
#   VALUES         a program that, given a program number, prints "ID VALUE" for
#                  each control, in control order, as Ardour shows it; for VST3,
#                  with --live and the number, the plug-in's state in hex from its
#                  start through its live values
#   LABEL=PROGRAM  a preset's label and its program number, in the order loaded
# VST3: the values saved are each parameter's <Port> and its control's own value,
# and the state in the saved chunk must hold the program's exact values. VST2: the
# values saved are the <parameters> Ardour reads from the plug-in; Ardour 7.3 does
# not save a VST2 control's own value anew after a program change (it keeps the
# one it last set, and reads the plug-in's for everything it shows).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ $# -ge 5 ] || fail "usage: preset_test.sh VST3|LXVST MODULE PLUGIN VALUES LABEL=PROGRAM..."
type=$1 module=$2 plugin=$3 values=$4
shift 4
command -v ardour7-lua > /dev/null || fail "ardour7-lua is missing (scripts/setup.sh installs the ardour package)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private_home "$work"
mkdir -p "$work/plugins"
ln -s "$module" "$work/plugins/$(basename "$module")"
case $type in
  VST3)
    export VST3_PATH=$work/plugins
    scan "$work/plugins/$(basename "$module")" "$work/scan.log" ;;
  LXVST)
    export LXVST_PATH=$work/plugins
    scan_lxvst "$work/plugins/$(basename "$module")" "$work/scan.log" ;;
  *) fail "unknown plug-in type $type" ;;
esac

labels=() programs=()
for preset in "$@"; do
  labels+=("${preset%=*}")
  programs+=("${preset##*=}")
done
k=0
for program in "${programs[@]}"; do
  k=$((k + 1))
  "$values" "$program" > "$work/expected$k" || fail "the values of program $program: $values"
  if [ "$type" = VST3 ]; then
    "$values" --live "$program" > "$work/live$k" || fail "the state of program $program: $values"
  fi
done
controls=$(wc -l < "$work/expected1")

if ! lua_step preset "$work/lua.log" "rm -rf '$work/session'" \
       "$here/preset.lua" "$work" "$type" "$plugin" "$controls" "${labels[@]}" ||
   grep -q '^Error' "$work/lua.log" || ! grep -q "^preset ${#labels[@]}: " "$work/lua.log"; then
  cat "$work/lua.log" >&2
  fail "the preset step in ardour7-lua"
fi

# Ardour keeps control values as floats: within a float step of the value.
status=0
check() {  # check WHERE ID VALUE EXPECTED
  if [ -z "$3" ]; then
    echo "$1: no value of parameter $2" >&2
    status=1
  elif ! awk -v a="$3" -v b="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= 1e-6 * (m > 1 ? m : 1)) }'; then
    echo "$1: parameter $2 is $3, the preset's value is $4" >&2
    status=1
  fi
}
# The first match of a sed expression in the session file.
saved() { sed -n "$1" "$session" | head -n1; }
for k in $(seq 1 ${#labels[@]}); do
  label=${labels[$((k - 1))]}
  session=$work/session/preset$k.ardour
  n=0
  while read -r id value; do
    check "$label, read through Ardour" "$id" "$(sed -n "s/^$k: control $n = //p" "$work/lua.log")" "$value"
    if [ "$type" = VST3 ]; then
      check "$label, saved as its port" "$id" "$(saved "s/.*<Port id=\"$id\" value=\"\([^\"]*\)\".*/\1/p")" "$value"
      check "$label, saved as its control" "$id" \
        "$(saved "s/.*<Controllable .* value=\"\([^\"]*\)\" parameter=\"$n\"\/>.*/\1/p")" "$value"
    else
      check "$label, saved" "$id" "$(saved "s/.*<parameters.* param-$id=\"\([^\"]*\)\".*/\1/p")" "$value"
    fi
    n=$((n + 1))
  done < "$work/expected$k"
  exact=
  if [ "$type" = VST3 ]; then
    # The chunk's component state starts with its magic, "PLT3".
    state=$(saved 's/.*<chunk>\([^<]*\)<\/chunk>.*/\1/p' | base64 -d | od -An -tx1 -v | tr -d ' \n' |
            awk '{ i = index($0, "504c5433"); if (i) print substr($0, i) }')
    live=$(cat "$work/live$k")
    if [ "${state:0:${#live}}" = "$live" ]; then
      exact=", and the plug-in holds them exactly"
    else
      echo "$label: the plug-in's saved state is not the preset's:" >&2
      echo "  saved ${state:0:${#live}}" >&2
      echo "  wants $live" >&2
      status=1
    fi
  fi
  [ $status -eq 0 ] && echo "preset $label: all $controls controls read back and saved as the preset's values$exact"
done
exit $status
