#!/usr/bin/env bash
# A factory preset chosen in the preset menu of Ardour 7's window of Pelta, on a
# 192 dpi screen (the VST2 editor at 2x): the window must then show the preset,
# and the session Ardour saves (Ctrl+S) must hold the preset's value of every
# parameter. With Pelta's own editor, the editor is pixel for pixel
# pelta-render's drawing of the program before and after. With Ardour's generic
# controls, the window changes, and the values saved are those of the controls
# it shows (VST3: each control's own value and its <Port>; VST2: the
# <parameters> Ardour reads from the plug-in). Run on a display of its own
# (on_virtual_display.sh).
# Usage: preset_gui_test.sh TYPE WINDOW MODULE VALUES PELTA_RENDER LABEL PROGRAM ROW
#   TYPE     VST3 (MODULE a bundle) or LXVST (MODULE a Linux VST2 library)
#   WINDOW   editor (Pelta's own) or generic (Ardour's generic controls)
#   VALUES   a program that, given a program number, prints "ID VALUE" for each
#            parameter, in order, as Ardour counts it
#   LABEL    the preset's name, PROGRAM its program number, ROW its row in
#            Ardour's preset menu (1 the first)
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ $# -eq 8 ] || fail "usage: preset_gui_test.sh VST3|LXVST editor|generic MODULE VALUES PELTA_RENDER LABEL PROGRAM ROW"
type=$1 kind=$2 module=$3 values=$4 render=$5 label=$6 program=$7 row=$8
case $kind in
  editor) custom=1 button=251 ;;
  generic) custom=0 button=204 ;;
  *) fail "unknown window $kind" ;;
esac
gui_programs

work=$(mktemp -d)
ardour=
trap 'gui_cleanup "$work"' EXIT
gui_session "$work" 100 "$type" "$module" Pelta $custom
"$render" --screenshot "$work/default.png" --scale 2 > "$work/render.log" || fail "pelta-render --screenshot"
"$render" --screenshot "$work/preset.png" --program "$program" --scale 2 > "$work/render.log" ||
  fail "pelta-render --screenshot --program $program"
"$values" "$program" > "$work/expected" || fail "the values of program $program: $values"
echo "Xft.dpi: 192" | xrdb -merge

start_gui "$work/session/pelta.ardour" "$work/ardour.log"
if [ $kind = editor ]; then
  editor_window 1344 1008
  sleep 2
  editor_is "$work/default.png" "$work" "pelta-render's drawing of the default program"
else
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xwd -id "$window" -silent > "$work/before.xwd"
fi

# Ardour's bar at its 100% scale: the preset menu's button is 251 pixels from
# the right edge of the editor's window, 204 from that of the generic controls. Its menu lists the
# presets in Ardour's order; arrows and Return choose one as a user does. The
# pointer then leaves, so that no tooltip covers the editor.
xdotool mousemove $((X + WIDTH - button)) $((Y + 16)) click 1
sleep 1
xdotool mousemove 2500 1500
for _ in $(seq "$row"); do xdotool key Down; done
xdotool key Return
sleep 2
if [ $kind = editor ]; then
  editor_is "$work/preset.png" "$work" "pelta-render's drawing of $label"
else
  xwd -id "$window" -silent > "$work/after.xwd"
  # Below Ardour's bar, whose preset menu now names the preset.
  for shot in before after; do
    ffmpeg -loglevel error -y -i "$work/$shot.xwd" -vf "crop=iw:ih-60:0:60" -f rawvideo -pix_fmt rgb24 "$work/$shot.rgb"
  done
  ! cmp -s "$work/before.rgb" "$work/after.rgb" || fail "Ardour's generic controls did not change after $label"
  echo "Ardour's generic controls changed after $label"
fi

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
check() {  # check WHERE ID VALUE EXPECTED
  if ! awk -v a="${3:-nan}" -v b="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= 1e-6 * (m > 1 ? m : 1)) }'; then
    echo "$label: Ardour saved parameter $2 $1 as ${3:-nothing}, the preset's value is $4" >&2
    status=1
  fi
}
saved() { sed -n "$1" "$work/session/pelta.ardour" | head -n1; }
n=0
while read -r id value; do
  if [ "$type" = VST3 ]; then
    check "as its control" "$id" "$(saved "s/.*<Controllable .* value=\"\([^\"]*\)\" parameter=\"$n\"\/>.*/\1/p")" "$value"
    check "as its port" "$id" "$(saved "s/.*<Port id=\"$id\" value=\"\([^\"]*\)\".*/\1/p")" "$value"
  else
    check "" "$id" "$(saved "s/.*<parameters.* param-$id=\"\([^\"]*\)\".*/\1/p")" "$value"
  fi
  n=$((n + 1))
done < "$work/expected"
[ $status -eq 0 ] && echo "$label: Ardour saved every parameter as the preset's value"
exit $status
