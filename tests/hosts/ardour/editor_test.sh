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
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ $# -eq 4 ] || fail "usage: editor_test.sh LV2|VST3|LXVST MODULE PLUGIN PELTA_RENDER"
type=$1 module=$2 plugin=$3 render=$4
for program in ardour ardour7-lua; do
  command -v $program > /dev/null || fail "$program is missing (scripts/setup.sh installs the ardour package)"
done
command -v xdotool > /dev/null || fail "xdotool is missing (scripts/setup.sh installs it)"
command -v xwd > /dev/null || fail "xwd is missing (scripts/setup.sh installs x11-apps)"
command -v xrdb > /dev/null || fail "xrdb is missing (scripts/setup.sh installs x11-xserver-utils)"
command -v ffmpeg > /dev/null || fail "ffmpeg is missing (scripts/setup.sh installs it)"
[ -n "${DISPLAY:-}" ] || fail "no display: run under on_virtual_display.sh"

work=$(mktemp -d)
ardour=
cleanup() {
  if [ -n "$ardour" ]; then kill "$ardour" 2> /dev/null || true; wait "$ardour" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
gui_home "$work" 200
mkdir -p "$work/plugins"
ln -s "$module" "$work/plugins/$(basename "$module")"
case $type in
  LV2) export LV2_PATH=$work/plugins ;;
  VST3)
    export VST3_PATH=$work/plugins
    scan "$work/plugins/$(basename "$module")" "$work/scan.log" ;;
  LXVST)
    export LXVST_PATH=$work/plugins
    scan_lxvst "$work/plugins/$(basename "$module")" "$work/scan.log" ;;
  *) fail "unknown plug-in type $type" ;;
esac
if ! lua_step session "$work/lua.log" "rm -rf '$work/session'" "$here/gui_session.lua" "$work" "$type" "$plugin" ||
   ! grep -q '^session saved' "$work/lua.log"; then
  cat "$work/lua.log" >&2
  fail "the session step in ardour7-lua"
fi
open_at_start "$work/session/pelta.ardour" 1
"$render" --screenshot "$work/expected.png" --scale 2 > "$work/render.log" || fail "pelta-render --screenshot"
echo "Xft.dpi: 192" | xrdb -merge

# Ardour 7.3 can die of a signal while it starts, with nothing wrong in what it
# was given: such a start is tried again, at most twice.
for attempt in 1 2 3; do
  ardour -n -a "$work/session/pelta.ardour" > "$work/ardour.log" 2>&1 &
  ardour=$!
  window=$(window_named '^Pelta: ' 120) && break
  status=0
  kill -0 "$ardour" 2> /dev/null || wait "$ardour" || status=$?
  if [ $status -le 128 ] || [ $attempt -eq 3 ]; then
    tail -n 20 "$work/ardour.log" >&2
    fail "Ardour opened no window of Pelta (status $status)"
  fi
  echo "Ardour died of signal $((status - 128)) while it started; retry $attempt of 2"
  ardour=
done
# The editor asks for its size once it is attached: wait for the window to take it.
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -eq 1344 ] && [ "$HEIGHT" -ge 1008 ] && break
  sleep 0.2
done
echo "Ardour's window of Pelta: $(xdotool getwindowname "$window"), ${WIDTH} x ${HEIGHT} at $X,$Y"
[ "$WIDTH" -eq 1344 ] && [ "$HEIGHT" -ge 1008 ] ||
  fail "the editor's window is $WIDTH x $HEIGHT, not 1344 x 1008 and Ardour's bar"
# Its first frames drawn.
sleep 2
xwd -root -silent > "$work/screen.xwd"
top=$((Y + HEIGHT - 1008))
ffmpeg -loglevel error -i "$work/screen.xwd" -vf "crop=1344:1008:$X:$top" -f rawvideo -pix_fmt rgb24 "$work/shown.rgb"
ffmpeg -loglevel error -i "$work/expected.png" -f rawvideo -pix_fmt rgb24 "$work/expected.rgb"
[ "$(stat -c %s "$work/expected.rgb")" -eq $((1344 * 1008 * 3)) ] || fail "pelta-render's 2x screenshot is not 1344 x 1008"
differing=$(cmp -l "$work/shown.rgb" "$work/expected.rgb" | wc -l || true)
if [ "$differing" -ne 0 ]; then
  [ -n "${PELTA_KEEP_SCREENSHOT:-}" ] && cp "$work/screen.xwd" "$PELTA_KEEP_SCREENSHOT"
  fail "the editor Ardour shows differs from pelta-render's 2x drawing in $differing bytes of its pixels"
fi
echo "the editor Ardour shows at $X,$top is pelta-render's 2x drawing, pixel for pixel"
