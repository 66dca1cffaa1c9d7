#!/usr/bin/env bash
# The Windows build: Pelta-x86.dll (32-bit) and Pelta-x64.dll, the VST3 bundle
# Pelta.vst3 with both Windows binaries, and Pelta.clap for each (x86/clap/ and
# x64/clap/), cross-built with mingw-w64 and
# tested under wine. Installs the Debian packages it needs (when
# run as root; otherwise prints the commands), builds libpng from Debian's source
# package into a build-local prefix, builds both DLLs and runs their tests.
# Everything lands in build-win/ (PELTA_WIN_BUILD_DIR); safe to run again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${PELTA_WIN_BUILD_DIR:-$here/build-win}
jobs=$(nproc)

packages=(cmake make dpkg-dev g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
          googletest wine wine64 wine32:i386 xvfb)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# libpng's source comes from the deb-src twin of the configured Debian archive.
src_list=/etc/apt/sources.list.d/pelta-deb-src.sources
need_src=0
apt-cache showsrc libpng1.6 >/dev/null 2>&1 || need_src=1
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

if [ ${#missing[@]} -gt 0 ] || [ $need_src -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The Windows build needs, as root:" >&2
    if [ $need_i386 -eq 1 ]; then echo "  dpkg --add-architecture i386" >&2; fi
    if [ $need_src -eq 1 ]; then
      echo "  sed 's/^Types: deb\$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > $src_list" >&2
    fi
    echo "  apt-get update" >&2
    if [ ${#missing[@]} -gt 0 ]; then
      echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
    fi
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [ $need_i386 -eq 1 ]; then dpkg --add-architecture i386; fi
  if [ $need_src -eq 1 ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
    else
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "${src_list%.sources}.list"
    fi
  fi
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  if [ ${#missing[@]} -gt 0 ]; then apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"; fi
fi

# libpng for both targets, from Debian's source package, static, into build-win/.
mkdir -p "$out/src"
png_src=$(find "$out/src" -maxdepth 2 -name CMakeLists.txt -path '*libpng1.6-*' -printf '%h\n' | head -n1)
if [ -z "$png_src" ]; then
  (cd "$out/src" && apt-get source -qq libpng1.6/bookworm)
  png_src=$(find "$out/src" -maxdepth 2 -name CMakeLists.txt -path '*libpng1.6-*' -printf '%h\n' | head -n1)
fi

# GoogleTest is built from the sources Debian's googletest package ships.
gtest_src=$(dpkg -L googletest | grep -E '/googletest/CMakeLists.txt$' | sort | head -n1)
gtest_src=$(dirname "$gtest_src")

# The artwork drawn at other scales, on this machine (the DLLs draw without
# cairo): draw_artwork from a native build, one folder per percentage, each
# frame as its difference from what the DLL shades itself. All six sets add
# 7.4 MB to every DLL; PELTA_WIN_SCALES lists them.
scales=${PELTA_WIN_SCALES:-1.25 1.5 1.75 2 2.5 3}
cmake -S "$here" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DPELTA_BUILD_TESTS=OFF -DPELTA_BUILD_BENCH=OFF \
  > "$out/native.log"
cmake --build "$out/native" -j"$jobs" --target draw_artwork pelta-render >> "$out/native.log"
wanted=()
for scale in $scales; do
  percent=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 100 + 0.5 }')
  wanted+=("$percent")
  # The Linux editor at this scale, which the DLL's editor must show.
  "$out/native/render/pelta-render" --screenshot "$out/native/editor-english-$percent.png" --english \
    --scale "$scale" >> "$out/native.log"
done
# A scale no longer listed leaves the DLLs.
for dir in "$out"/artwork/*/; do
  [ -d "$dir" ] || continue
  case " ${wanted[*]} " in *" $(basename "$dir") "*) ;; *) rm -rf "$dir" ;; esac
done
drawing=()
for scale in $scales; do
  percent=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 100 + 0.5 }')
  if [ ! -f "$out/artwork/$percent/drawn" ] || [ "$out/native/tools/draw_artwork" -nt "$out/artwork/$percent/drawn" ]; then
    rm -rf "$out/artwork/$percent"
    mkdir -p "$out/artwork/$percent"
    ("$out/native/tools/draw_artwork" --scale "$scale" --frames "$out/artwork/$percent" &&
      touch "$out/artwork/$percent/drawn") &
    drawing+=($!)
  fi
done
for pid in "${drawing[@]}"; do wait "$pid"; done

declare -A toolchain=([x86]=mingw-i686 [x64]=mingw-x86_64)
for arch in x86 x64; do
  tc="$here/cmake/toolchains/${toolchain[$arch]}.cmake"
  prefix="$out/prefix-$arch"
  if [ ! -f "$prefix/lib/libpng16.a" ]; then
    cmake -S "$png_src" -B "$out/libpng-$arch" -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON > "$out/libpng-$arch.log"
    cmake --build "$out/libpng-$arch" -j"$jobs" --target install >> "$out/libpng-$arch.log"
  fi
  cmake -S "$here" -B "$out/$arch" -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
    -DPELTA_WIN_PREFIX="$prefix" -DPELTA_GTEST_SOURCE_DIR="$gtest_src" -DPELTA_SCALED_ASSET_DIR="$out/artwork" \
    -DPELTA_WINE_DPI192_PREFIX="$out/wine-dpi192" -DPELTA_LINUX_SCREENSHOTS="$out/native"
  cmake --build "$out/$arch" -j"$jobs"
done
# One VST3 bundle with both Windows binaries, as it is installed.
for dir in x86-win:x86 x86_64-win:x64; do
  mkdir -p "$out/Pelta.vst3/Contents/${dir%%:*}"
  cp "$out/${dir#*:}/Pelta.vst3/Contents/${dir%%:*}/Pelta.vst3" "$out/Pelta.vst3/Contents/${dir%%:*}/"
done

# wine in a prefix of its own, on a display of its own (the editor test needs X).
wine_home=$(mktemp -d)
export WINEPREFIX="$wine_home/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display_number=$((90 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 2560x1600x24 -noreset -nolisten tcp > "$wine_home/xvfb.log" 2>&1 &
xvfb_pid=$!
dpi_prefix="$out/wine-dpi192"
cleanup() {
  for prefix in "$WINEPREFIX" "$dpi_prefix"; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  done
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$wine_home"
}
trap cleanup EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do
  if [ -e "/tmp/.X11-unix/X$display_number" ]; then break; fi
  sleep 0.1
done
if [ ! -e "/tmp/.X11-unix/X$display_number" ]; then
  echo "Xvfb did not start on :$display_number" >&2
  cat "$wine_home/xvfb.log" >&2
  exit 1
fi

# A persistent server, started before the prefix's services, so that no test
# program's output stays open in a service it started.
mkdir -p "$WINEPREFIX"
wineserver -p
wine wineboot -i > /dev/null 2>&1
# Without a window manager, hiding a managed window waits for one.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
status=0
for arch in x86 x64; do
  ctest --test-dir "$out/$arch" --output-on-failure -j4 -E EditorAtDpi192 || status=1
done
# Two prefixes' servers on one display slow each other's windows down by
# seconds: the first one goes before the second starts.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# The prefix of a screen at 192 DPI, kept between runs.
mkdir -p "$dpi_prefix"
WINEPREFIX=$dpi_prefix wineserver -p
if [ ! -f "$dpi_prefix/system.reg" ]; then WINEPREFIX=$dpi_prefix wine wineboot -i > /dev/null 2>&1; fi
WINEPREFIX=$dpi_prefix wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
WINEPREFIX=$dpi_prefix wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f > /dev/null 2>&1
WINEPREFIX=$dpi_prefix wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
  /v LogPixels /t REG_DWORD /d 192 /f > /dev/null 2>&1

for arch in x86 x64; do
  ctest --test-dir "$out/$arch" --output-on-failure -R EditorAtDpi192 || status=1
done
if [ $status -eq 0 ]; then
  echo "Windows build tested: $out/x86/Pelta-x86.dll, $out/x64/Pelta-x64.dll, the VST3 bundle $out/Pelta.vst3"
  echo "and the CLAP files $out/x86/clap/Pelta.clap and $out/x64/clap/Pelta.clap"
fi
exit $status
