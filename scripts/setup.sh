#!/usr/bin/env bash
# One-step set-up: installs the Debian packages the build and the tests need
# (when run as root; otherwise prints the apt-get line), then configures and builds.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PELTA_BUILD_DIR:-$here/build}

packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev libcairo2-dev libfontconfig-dev libfreetype-dev libpng-dev libexpat1-dev fonts-liberation libx11-dev libxtst-dev xvfb xauth clang libclang-rt-14-dev
  lv2-dev sordi lilv-utils serdi jalv jackd2 ardour
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad ffmpeg lv2file qtractor dpkg-dev
  x11-xserver-utils xdotool x11-apps)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # Another install may hold the package lock: wait for it rather than fail.
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"

# The main job, with no input of the user's: the built-in loop through the plug-in.
"$build/render/pelta-render" --demo "$build/demo.wav"
echo "Rendered the demo loop through the Pelta plug-in into $build/demo.wav"
