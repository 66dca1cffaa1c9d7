#!/usr/bin/env bash
# A factory preset chosen in the preset menu of Ardour 7's window of Pelta's
# VST2 editor, on a 192 dpi screen (the editor at 2x): the editor must then show
# the preset, pixel for pixel pelta-render's drawing of that program, and the
# session Ardour saves (Ctrl+S) must hold the preset's value of every parameter,
# which Ardour reads from the plug-in. Run on a display of its own
# (on_virtual_display.sh).
# Usage: preset_gui_test.sh MODULE VALUES PELTA_RENDER LABEL PROGRAM ROW
#   MODULE   the Linux VST2 library
#   VALUES   a program that, given a program number, prints "ID VALUE" for each
#            parameter, in order
#   LABEL    the preset's name, PROGRAM its program number, ROW its row in
#            Ardour's preset menu (1 the first)
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ $# -eq 6 ] || fail "usage: preset_gui_test.sh MODULE VALUES PELTA_RENDER LABEL PROGRAM ROW"
module=$1 values=$2 render=$3 label=$4 program=$5 row=$6
gui_programs

work=$(mktemp -d)
ardour=
trap 'gui_cleanup "$work"' EXIT
gui_session "$work" 100 LXVST "$module" Pelta 1
"$render" --screenshot "$work/default.png" --scale 2 > "$work/render.log" || fail "pelta-render --screenshot"
"$render" --screenshot "$work/preset.png" --program "$program" --scale 2 > "$work/render.log" ||
  fail "pelta-render --screenshot --program $program"
"$values" "$program" > "$work/expected" || fail "the values of program $program: $values"
echo "Xft.dpi: 192" | xrdb -merge

start_gui "$work/session/pelta.ardour" "$work/ardour.log"
editor_window 1344 1008
sleep 2
editor_is "$work/default.png" "$work" "pelta-render's drawing of the default program"

# Ardour's bar above the editor at its 100% scale, in a window 1344 wide: the
# preset menu's button is 251 pixels from the right edge. Its menu lists the
# presets in Ardour's order; arrows and Return choose one as a user does. The
# pointer then leaves, so that no tooltip covers the editor.
xdotool mousemove $((X + WIDTH - 251)) $((Y + 16)) click 1
sleep 1
xdotool mousemove 2500 1500
for _ in $(seq "$row"); do xdotool key Down; done
xdotool key Return
sleep 2
editor_is "$work/preset.png" "$work" "pelta-render's drawing of $label"

main=$(window_named ' - Ardour$' 10) || fail "no main window of Ardour"
saved=$(stat -c %Y "$work/session/pelta.ardour")
sleep 1
xdotool windowfocus "$main"
xdotool key ctrl+s
for _ in $(seq 50); do
  [ "$(stat -c %Y "$work/session/pelta.ardour")" -gt "$saved" ] && break
  sleep 0.2
done
[ "$(stat -c %Y "$work/session/pelta.ardour")" -gt "$saved" ] || fail "Ardour did not save the session on Ctrl+S"
grep -q "preset-label=\"$label\"" "$work/session/pelta.ardour" || fail "the saved session names no preset $label"
status=0
while read -r id value; do
  got=$(sed -n "s/.*<parameters.* param-$id=\"\([^\"]*\)\".*/\1/p" "$work/session/pelta.ardour" | head -n1)
  if ! awk -v a="${got:-nan}" -v b="$value" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 1e-6) }'; then
    echo "$label: Ardour saved parameter $id as ${got:-nothing}, the preset's value is $value" >&2
    status=1
  fi
done < "$work/expected"
[ $status -eq 0 ] && echo "$label: Ardour saved every parameter as the preset's value"
exit $status
