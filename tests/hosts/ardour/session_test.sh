#!/usr/bin/env bash
# A plug-in in a headless Ardour 7 session (ardour7-lua, Debian package ardour):
# on a stereo track after a tone locked to the transport, one control set through
# Ardour, rendered, saved; the session reloaded in a new process must still hold
# the plug-in with that value, and render again. What the renders must match is
# the caller's choice.
# Usage: session_test.sh --type LV2|VST3 --bundle BUNDLE --plugin ID --control N=VALUE
#          --compare COMPARE_RENDERS [--saved TEXT]... [--reloaded-within TOLERANCE]
#          [--as-rendered-by PELTA_RENDER PLUGIN SETTING TOLERANCE]
#   --type       Ardour's plug-in type; a VST3 bundle is indexed by Ardour's scanner first
#   --plugin     what Ardour knows the plug-in by (the URI of an LV2, the name of a VST3)
#   --control    the plug-in's control input N, as Ardour numbers them, and its value
#   --saved      text the saved session file must hold
#   --reloaded-within    the reloaded render against the first, sample for sample at a
#                        shift of up to 16 frames (on a busy machine Ardour was seen to
#                        start a reloaded session's export 16 frames apart)
#   --as-rendered-by     each render against pelta-render's render of the session's
#                        own input (rendered with the plug-in deactivated) through PLUGIN
#                        with --set SETTING, at a shift of up to 16 frames
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

seconds=2
saved=()
reloaded_within=
reference=()
while [ $# -gt 0 ]; do
  case $1 in
    --type) type=$2; shift 2 ;;
    --bundle) bundle=$2; shift 2 ;;
    --plugin) plugin=$2; shift 2 ;;
    --control) control=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --saved) saved+=("$2"); shift 2 ;;
    --reloaded-within) reloaded_within=$2; shift 2 ;;
    --as-rendered-by) reference=("$2" "$3" "$4" "$5"); shift 5 ;;
    *) fail "unknown argument $1" ;;
  esac
done
command -v ardour7-lua > /dev/null || fail "ardour7-lua is missing (scripts/setup.sh installs the ardour package)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private_home "$work"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export" "$work/plugins"
cp "$here/transport_tone.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
cp "$here/float.preset" "$XDG_CONFIG_HOME/ardour7/export/pelta-float.preset"
# Ardour searches a folder that holds this bundle alone.
ln -s "$bundle" "$work/plugins/$(basename "$bundle")"
case $type in
  LV2) export LV2_PATH=$work/plugins ;;
  VST3)
    # Read on the first run only, which this configuration is.
    export VST3_PATH=$work/plugins
    scan "$work/plugins/$(basename "$bundle")" "$work/scan.log" ;;
  *) fail "unknown plug-in type $type" ;;
esac

# What a step leaves, removed before it runs again: a new session and its render,
# or the render of a loaded one (the input and reload steps do not save).
declare -A leaves=([create]="session processed" [input]="input" [reload]="reloaded")
for step in create input reload; do
  # A failed assertion in the script does not always change ardour7-lua's status.
  if ! lua_step "$step" "$work/$step.log" "cd '$work' && rm -rf ${leaves[$step]}" \
         "$here/session.lua" "$step" "$work" "$type" "$plugin" "$control" "$seconds" ||
     grep -q '^Error' "$work/$step.log" || ! grep -q '^plugin: Pelta,' "$work/$step.log"; then
    cat "$work/$step.log" >&2
    fail "the $step step in ardour7-lua"
  fi
  grep '^plugin: ' "$work/$step.log"
done
for text in "${saved[@]}"; do
  grep -qF "$text" "$work/session/pelta.ardour" || fail "the saved session lacks $text"
done

# Each render is the one file in its folder, 32-bit float at 44.1 kHz.
take() { find "$work/$1" -name '*.wav' | head -n1; }
frames=$((seconds * 44100))
status=0
if [ -n "$reloaded_within" ]; then
  echo -n "reloaded against processed: "
  "$compare" "$(take reloaded)" "$(take processed)" 16 "$reloaded_within" "$frames" || status=1
fi
if [ ${#reference[@]} -gt 0 ]; then
  "${reference[0]}" --plugin "${reference[1]}" --set "${reference[2]}" "$(take input)" "$work/expected.wav" > "$work/render.log" 2>&1 ||
    { cat "$work/render.log" >&2; fail "pelta-render failed"; }
  for take in processed reloaded; do
    echo -n "$take against pelta-render ($(basename "${reference[1]}")): "
    "$compare" "$(take "$take")" "$work/expected.wav" 16 "${reference[3]}" "$frames" || status=1
  done
fi
exit $status
