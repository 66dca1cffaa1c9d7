# Sourced by the Ardour tests: a home of Ardour's own for each run, its scanners,
# and ardour7-lua run as a step. A missing program fails the test with the
# package to install.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Ardour's configuration and cache in WORK/home, so that nothing of the user's is
# read or written.
private_home() {
  export HOME=$1/home XDG_CACHE_HOME=$1/home/cache XDG_CONFIG_HOME=$1/home/config
  mkdir -p "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
}

# Ardour takes a scanner's cache entry for valid only while the module is older
# than it, to the second: a module built in the second of the scan would not be
# found. Waits until every module in PATH (a file or a folder) is a second old
# (two seconds at most, for one dated in the future).
settle() {
  local module waits
  while read -r module; do
    waits=0
    while [ "$(stat -L -c %Y "$module")" -ge "$(date +%s)" ] && [ $((waits += 1)) -le 10 ]; do sleep 0.2; done
  done < <(find -L "$1" -name '*.so')
}

# scanner NAME: the path of Ardour's scanner program NAME, which needs the
# package's libraries (LD_LIBRARY_PATH=its folder).
scanner() {
  local path
  path=$(dpkg -L ardour 2>/dev/null | grep "/$1\$" | head -n1 || true)
  [ -n "$path" ] && [ -x "$path" ] || fail "Ardour's $1 is missing (scripts/setup.sh installs the ardour package)"
  echo "$path"
}

# run_scanner SCANNER WHAT INPUT LOG: one of Ardour's scanners indexes INPUT into
# the cache, in a process of its own as Ardour runs it; WHAT names it on failure.
run_scanner() {
  local scanner
  scanner=$(scanner "$1") || exit 1
  settle "$3"
  LD_LIBRARY_PATH=$(dirname "$scanner") timeout 120 "$scanner" -f "$3" > "$4" 2>&1 ||
    { cat "$4" >&2; fail "$2 failed on $3"; }
}

# scan BUNDLE LOG: Ardour's own scanner indexes a VST3 bundle.
scan() { run_scanner ardour-vst3-scanner "the scanner" "$1" "$2"; }

# scan_lxvst MODULE LOG: the same for a Linux VST2 module, which Ardour 7.3 lists
# only once its VST2 scanner has indexed it.
scan_lxvst() { run_scanner ardour-vst-scanner "the VST2 scanner" "$1" "$2"; }

# lua_step NAME LOG CLEAN ARGUMENTS...: ardour7-lua ARGUMENTS, with a time-out,
# into LOG; returns its status. Ardour 7.3's ardour7-lua now and then dies of a
# signal (a segfault, seen under load before the script's first line and during
# or after an export) with nothing wrong in the session it was given. A step that
# died of a signal and failed no check of its own (no "Error" line) runs again,
# after CLEAN (a command) removes what it left, at most twice more. A time-out
# (status 124) or a failed check is never run again.
lua_step() {
  local name=$1 log=$2 clean=$3 attempt status signal
  shift 3
  for attempt in 1 2 3; do
    status=0
    timeout 300 ardour7-lua "$@" > "$log" 2>&1 || status=$?
    [ $status -gt 128 ] && [ $attempt -lt 3 ] && ! grep -q '^Error' "$log" || return $status
    signal=$(kill -l $((status - 128)) 2> /dev/null || echo $((status - 128)))
    echo "the $name step: ardour7-lua died of SIG$signal (status $status) and failed no check; retry $attempt of 2, after:"
    grep -v '^\s*$' "$log" | tail -n 3 | sed 's/^/  /'
    (eval "$clean")
  done
}

# gui_home WORK SCALE: Ardour's GUI started in WORK/home as a user who has been
# here before: the first-run dialogs answered (the marker .a7), the engine the
# "None (Dummy)" backend started at once with no set-up dialog (shown, kept
# and autostarted), and Ardour's own GUI scale SCALE percent (the font-scale
# option, 1024 a percent).
gui_home() {
  local config=$1/home/config/ardour7
  private_home "$1"
  mkdir -p "$config"
  : > "$config/.a7"
  cat > "$config/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="44100" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
  cat > "$config/ui_config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="font-scale" value="$(($2 * 1024))"/>
  </UI>
</Ardour>
XML
}

# open_at_start SESSION CUSTOM: the session's plug-in window, Pelta's own editor
# (CUSTOM 1) or Ardour's generic controls (0), recorded as open, so that Ardour
# opens it with the session. Its name is "P-" the route's id "-" the processor's.
open_at_start() {
  local route processor
  route=$(sed -n 's/.*<Route .* id="\([0-9]*\)" name="Pelta".*/\1/p' "$1" | head -n1)
  processor=$(sed -n 's/.*<Processor id="\([0-9]*\)" name="Pelta" .*unique-id=.*/\1/p' "$1" | head -n1)
  [ -n "$route" ] && [ -n "$processor" ] || fail "no Pelta processor in $1"
  sed -i "s|^</Session>|  <Extra><UI><Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"0\" y-off=\"0\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"$2\"/></UI></Extra>\n</Session>|" "$1"
}

# window_named PATTERN SECONDS: the id of the first visible window whose name
# matches PATTERN, waited for SECONDS at most.
window_named() {
  local id waits=0
  while [ $((waits += 1)) -le $((${2} * 5)) ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# start_gui SESSION LOG: Ardour's GUI on SESSION in the background (its pid in
# $ardour, for the caller to end), its output in LOG, until it shows the window
# of Pelta (its id in $window). Ardour 7.3 can die of a signal while it starts,
# with nothing wrong in what it was given: such a start is tried again, at most
# twice.
start_gui() {
  local attempt status
  for attempt in 1 2 3; do
    ardour -n -a "$1" > "$2" 2>&1 &
    ardour=$!
    window=$(window_named '^Pelta: ' 120) && return 0
    status=0
    kill -0 "$ardour" 2> /dev/null || wait "$ardour" || status=$?
    if [ $status -le 128 ] || [ $attempt -eq 3 ]; then
      tail -n 20 "$2" >&2
      fail "Ardour opened no window of Pelta (status $status)"
    fi
    echo "Ardour died of signal $((status - 128)) while it started; retry $attempt of 2"
    ardour=
  done
}

# editor_window WIDTH HEIGHT: waits until $window, Pelta's editor below
# Ardour's bar, is WIDTH wide and its editor HEIGHT high (the editor asks for
# its size once it is attached); sets X, Y, WIDTH, HEIGHT of the window.
editor_window() {
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -ge "$2" ] && break
    sleep 0.2
  done
  echo "Ardour's window of Pelta: $(xdotool getwindowname "$window"), ${WIDTH} x ${HEIGHT} at $X,$Y"
  [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -ge "$2" ] ||
    fail "the editor's window is $WIDTH x $HEIGHT, not $1 x $2 and Ardour's bar"
}

# editor_is PNG WORK WHAT: the editor in the window (X, Y, WIDTH, HEIGHT of
# editor_window), below Ardour's bar, as the screen shows it is PNG (WHAT),
# pixel for pixel; Ardour's bar is as high as its scale and plug-in type make
# it, so every row is tried as the editor's top. The screen is kept as
# $PELTA_KEEP_SCREENSHOT where that is set.
editor_is() {
  local height row size
  height=$(ffprobe -v error -show_entries stream=height -of csv=p=0 "$1")
  xwd -root -silent > "$2/screen.xwd"
  [ -n "${PELTA_KEEP_SCREENSHOT:-}" ] && cp "$2/screen.xwd" "$PELTA_KEEP_SCREENSHOT"
  ffmpeg -loglevel error -y -i "$2/screen.xwd" -vf "crop=$WIDTH:$HEIGHT:$X:$Y" -f rawvideo -pix_fmt rgb24 "$2/shown.rgb"
  ffmpeg -loglevel error -y -i "$1" -f rawvideo -pix_fmt rgb24 "$2/expected.rgb"
  size=$(stat -c %s "$2/expected.rgb")
  for row in $(seq 0 $((HEIGHT - height))); do
    if cmp -s -i $((row * WIDTH * 3)):0 -n "$size" "$2/shown.rgb" "$2/expected.rgb"; then
      echo "the editor Ardour shows at $X,$((Y + row)) is $3, pixel for pixel"
      return 0
    fi
  done
  fail "the editor Ardour shows is not $3, at any row below Ardour's bar"
}

# gui_programs: what the GUI tests run, each missing one failing by name, and a
# display (on_virtual_display.sh).
gui_programs() {
  local program
  for program in ardour ardour7-lua; do
    command -v $program > /dev/null || fail "$program is missing (scripts/setup.sh installs the ardour package)"
  done
  command -v xdotool > /dev/null || fail "xdotool is missing (scripts/setup.sh installs it)"
  command -v xwd > /dev/null || fail "xwd is missing (scripts/setup.sh installs x11-apps)"
  command -v xrdb > /dev/null || fail "xrdb is missing (scripts/setup.sh installs x11-xserver-utils)"
  command -v ffmpeg > /dev/null || fail "ffmpeg is missing (scripts/setup.sh installs it)"
  [ -n "${DISPLAY:-}" ] || fail "no display: run under on_virtual_display.sh"
}

# gui_session WORK SCALE TYPE MODULE PLUGIN CUSTOM: gui_home WORK SCALE, MODULE
# alone in Ardour's search path for TYPE (LV2, VST3 or LXVST; indexed by
# Ardour's scanner first where it needs that), and WORK/session/pelta.ardour
# made by ardour7-lua with PLUGIN on a track, its window to open with it
# (open_at_start ... CUSTOM).
gui_session() {
  gui_home "$1" "$2"
  mkdir -p "$1/plugins"
  ln -s "$4" "$1/plugins/$(basename "$4")"
  case $3 in
    LV2) export LV2_PATH=$1/plugins ;;
    VST3)
      export VST3_PATH=$1/plugins
      scan "$1/plugins/$(basename "$4")" "$1/scan.log" ;;
    LXVST)
      export LXVST_PATH=$1/plugins
      scan_lxvst "$1/plugins/$(basename "$4")" "$1/scan.log" ;;
    *) fail "unknown plug-in type $3" ;;
  esac
  if ! lua_step session "$1/lua.log" "rm -rf '$1/session'" "$(dirname "${BASH_SOURCE[0]}")/gui_session.lua" "$1" "$3" "$5" ||
     ! grep -q '^session saved' "$1/lua.log"; then
    cat "$1/lua.log" >&2
    fail "the session step in ardour7-lua"
  fi
  open_at_start "$1/session/pelta.ardour" "$6"
}

# gui_cleanup WORK: Ardour ended (the $ardour that start_gui started), WORK removed.
gui_cleanup() {
  if [ -n "$ardour" ]; then kill "$ardour" 2> /dev/null || true; wait "$ardour" 2> /dev/null || true; fi
  rm -rf "$1"
}
