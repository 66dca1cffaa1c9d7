#!/usr/bin/env bash
# Pelta's own editor opened by Ardour 7's GUI on a screen of 192 dpi (the X
# resource Xft.dpi), with Ardour's own GUI scale at 200% as such a user sets it:
# the editor must fill a 1344 x 1008 window below Ardour's bar, and look exactly
# like pelta-render's offscreen drawing at scale 2. Run on a display of its own
# (on_virtual_display.sh).
# Usage: editor_test.sh TYPE MODULE PLUGIN PELTA_RENDER
#   TYPE    LV2 (MODULE a bundle), VST3 (a bundle) or LXVST (a Linux VST2 library)
#   PLUGIN  what Ardour knows the plug-in by
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ $# -eq 4 ] || fail "usage: editor_test.sh LV2|VST3|LXVST MODULE PLUGIN PELTA_RENDER"
type=$1 module=$2 plugin=$3 render=$4
gui_programs

work=$(mktemp -d)
ardour=
trap 'gui_cleanup "$work"' EXIT
gui_session "$work" 200 "$type" "$module" "$plugin" 1
"$render" --screenshot "$work/expected.png" --scale 2 > "$work/render.log" || fail "pelta-render --screenshot"
echo "Xft.dpi: 192" | xrdb -merge

start_gui "$work/session/pelta.ardour" "$work/ardour.log"
editor_window 1344 1008
# Its first frames drawn.
sleep 2
editor_is "$work/expected.png" "$work" "pelta-render's 2x drawing"
