#!/usr/bin/env bash
# Pelta VST3 in a headless Ardour session (ardour7-lua): on a stereo track after
# a tone locked to the transport, Thresh. set through Ardour, rendered, saved,
# reloaded and rendered again. Both renders must equal pelta-render's VST2
# render of the session's own input, allowing for alignment.
# Usage: ardour_session_test.sh BUNDLE PELTA_RENDER VST2_PLUGIN COMPARE
set -euo pipefail
bundle=$1
render=$2
vst2=$3
compare=$4
here=$(cd "$(dirname "$0")" && pwd)
for tool in ardour7-lua; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs the ardour package)" >&2; exit 1; }
done
scanner=$(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$' | head -n1 || true)
[ -x "$scanner" ] || { echo "FAIL: Ardour's ardour-vst3-scanner is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A configuration of its own: VST3_PATH is read on the first run only.
export HOME=$work/home XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_HOME=$work/home/config PELTA_WORK=$work
mkdir -p "$work/vst3" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export"
ln -s "$bundle" "$work/vst3/Pelta.vst3"
export VST3_PATH=$work/vst3
cp "$here/ardour/transport_tone.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
cp "$here/ardour/float.preset" "$XDG_CONFIG_HOME/ardour7/export/pelta-float.preset"

# Ardour indexes plug-ins with its scanner, as it does on its first start.
LD_LIBRARY_PATH=$(dirname "$scanner") timeout 120 "$scanner" -f "$work/vst3/Pelta.vst3" > "$work/scan.log" 2>&1 ||
  { cat "$work/scan.log" >&2; echo "FAIL: the scanner failed" >&2; exit 1; }

for step in create reload; do
  if ! timeout 300 ardour7-lua "$here/ardour/$step.lua" > "$work/$step.log" 2>&1 ||
     grep -q '^Error' "$work/$step.log"; then
    cat "$work/$step.log" >&2
    echo "FAIL: the $step step in ardour7-lua" >&2
    exit 1
  fi
  grep -F 'Thresh.' "$work/$step.log"
done
grep -q 'type="vst3" unique-id="50454C33A1C64D2B8E5F1D073B92C6E4"' "$work/session/session.ardour" ||
  { echo "FAIL: the saved session holds no Pelta VST3 processor" >&2; exit 1; }
grep -q '<chunk>' "$work/session/session.ardour" ||
  { echo "FAIL: the saved session holds no state chunk of Pelta" >&2; exit 1; }

# Each render is the one file in its folder.
take() { find "$work/$1" -name '*.wav' | head -n1; }
"$render" --plugin "$vst2" --set Thresh.=-24 "$(take input)" "$work/expected.wav" > "$work/render.log"
status=0
for take in processed reloaded; do
  echo -n "$take against pelta-render (VST2): "
  # The largest difference allowed is one step of a float near full scale.
  "$compare" "$(take "$take")" "$work/expected.wav" 16 6e-8 || status=1
done
exit $status
