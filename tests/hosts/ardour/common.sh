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

# scan BUNDLE LOG: Ardour's own scanner indexes a VST3 bundle into the cache, in a
# process of its own as Ardour runs it.
scan() {
  local scanner
  scanner=$(scanner ardour-vst3-scanner) || exit 1
  settle "$1"
  LD_LIBRARY_PATH=$(dirname "$scanner") timeout 120 "$scanner" -f "$1" > "$2" 2>&1 ||
    { cat "$2" >&2; fail "the scanner failed on $1"; }
}

# scan_lxvst MODULE LOG: the same for a Linux VST2 module, which Ardour 7.3 lists
# only once its VST2 scanner has indexed it.
scan_lxvst() {
  local scanner
  scanner=$(scanner ardour-vst-scanner) || exit 1
  settle "$1"
  LD_LIBRARY_PATH=$(dirname "$scanner") timeout 120 "$scanner" -f "$1" > "$2" 2>&1 ||
    { cat "$2" >&2; fail "the VST2 scanner failed on $1"; }
}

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
