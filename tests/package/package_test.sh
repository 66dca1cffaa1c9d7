#!/usr/bin/env bash
# The Debian package from `cpack -G DEB`, unpacked into a scratch root (never
# into the system): its dependencies come from dpkg-shlibdeps, each format lies
# in /usr/lib/<format>, and each installed module loads and renders in a host as
# the build tree's does.
# Usage: package_test.sh BUILD_DIR PELTA_RENDER QTRACTOR_PLUGIN_SCAN
set -euo pipefail
build=$1
render=$2
scanner=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps lv2info "$scanner"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs its Debian package)"
done

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(find "$work/out" -maxdepth 1 -name 'pelta_*.deb' | head -n1)
[ -n "$deb" ] || fail "no package in $work/out"
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libcairo2 libpng16-16 libx11-6; do
  [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] || fail "Depends lacks $lib"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"

root=$work/root
dpkg-deb -x "$deb" "$root"
lib=$root/usr/lib
for file in lxvst/Pelta.so clap/Pelta.clap vst3/Pelta.vst3/Contents/$(uname -m)-linux/Pelta.so lv2/Pelta.lv2/manifest.ttl \
            lv2/Pelta.lv2/pelta.so lv2/Pelta.lv2/pelta_ui.so; do
  [ -f "$lib/$file" ] || fail "the package lacks /usr/lib/$file"
done
unexpected=$(cd "$root" && find . -type f | grep -vE '^\./usr/lib/(lxvst|vst3|lv2|clap)/' || true)
[ -z "$unexpected" ] || fail "files outside the plug-in folders: $unexpected"

# The levels pelta-render prints for the demo loop, through a module.
levels() {
  "$render" --plugin "$1" --demo "$work/demo.wav" --program "Master BUSS" --set Oversmpl=4x 2>&1 |
    grep -E '^  (output|largest)' || true
}
reference=$(levels "$build/vst2/Pelta.so")
[ -n "$reference" ] || fail "pelta-render gave no levels for the build tree's VST2 library"
for module in "$lib/lxvst/Pelta.so" "$lib/vst3/Pelta.vst3" "$lib/clap/Pelta.clap"; do
  got=$(levels "$module")
  [ "$got" = "$reference" ] || fail "$module renders otherwise than the build tree: $got; wanted: $reference"
  echo "rendered through ${module#"$root"}"
done

LV2_PATH=$lib/lv2 lv2info urn:pelta-audio:pelta >"$work/lv2info.txt" 2>&1 || { cat "$work/lv2info.txt" >&2; fail "lv2info"; }
grep -q "Bundle:.*$lib/lv2/Pelta.lv2" "$work/lv2info.txt" || { cat "$work/lv2info.txt" >&2; fail "lv2info did not find the installed bundle"; }
echo "lv2info found ${lib#"$root"}/lv2/Pelta.lv2"

found=$(echo "CLAP:$lib/clap/Pelta.clap" | "$scanner")
[[ $found == "CLAP|Pelta|2:2|"*"|$lib/clap/Pelta.clap|0|"* ]] || fail "Qtractor's scanner did not find the installed Pelta.clap: $found"
echo "Qtractor's scanner found ${lib#"$root"}/clap/Pelta.clap"
