# Sourced by the Ardour tests: a home of Ardour's own for each run, and its
# VST3 scanner. A missing program fails the test with the package to install.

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

# scan BUNDLE LOG: Ardour's own scanner indexes a VST3 bundle into the cache, in a
# process of its own as Ardour runs it; it needs the package's libraries.
scan() {
  local scanner
  scanner=$(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$' | head -n1 || true)
  [ -n "$scanner" ] && [ -x "$scanner" ] ||
    fail "Ardour's ardour-vst3-scanner is missing (scripts/setup.sh installs the ardour package)"
  LD_LIBRARY_PATH=$(dirname "$scanner") timeout 120 "$scanner" -f "$1" > "$2" 2>&1 ||
    { cat "$2" >&2; fail "the scanner failed on $1"; }
}
