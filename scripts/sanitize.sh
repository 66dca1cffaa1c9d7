#!/usr/bin/env bash
# The sanitizer runs, with clang: the whole test suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan), the concurrency test under
# ThreadSanitizer (build-tsan), and the libFuzzer targets of host calls, VST2,
# VST3 and CLAP, each for a bounded time (build-fuzz). Any report, crash or failed check fails the script.
#
#   bash scripts/sanitize.sh [address] [thread] [fuzz]   # default: all three
#   PELTA_FUZZ_SECONDS=600 bash scripts/sanitize.sh fuzz # fuzz longer (default 120)
#
# New fuzzer inputs go to build-fuzz/corpus, build-fuzz/corpus-vst3 and
# build-fuzz/corpus-clap, never into the committed seeds in fuzz/; a crashing
# input is written as build-fuzz/crash-*.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(address thread fuzz)

configure() {
  local dir=$1
  shift
  CC=clang CXX=clang++ cmake -S "$here" -B "$here/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELTA_BUILD_BENCH=OFF "$@" >/dev/null
}

# Stop at the first report, with its stack; leaks count as reports.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$here/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

for run in "${runs[@]}"; do
  case $run in
  address)
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the whole test suite"
    configure build-asan -DPELTA_SANITIZE=address
    cmake --build "$here/build-asan" -j"$jobs"
    ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs"
    ;;
  thread)
    echo "== ThreadSanitizer: the concurrency test"
    configure build-tsan -DPELTA_SANITIZE=thread
    cmake --build "$here/build-tsan" -j"$jobs" --target concurrency_tests
    "$here/build-tsan/tests/realtime/concurrency_tests"
    ;;
  fuzz)
    seconds=${PELTA_FUZZ_SECONDS:-120}
    configure build-fuzz -DPELTA_SANITIZE=address -DPELTA_BUILD_FUZZ=ON -DPELTA_BUILD_TESTS=OFF
    cmake --build "$here/build-fuzz" -j"$jobs" --target host_calls_fuzzer vst3_host_calls_fuzzer clap_host_calls_fuzzer
    # One worker per core; the committed seeds are read, new inputs land in build-fuzz.
    for target in host_calls:corpus vst3_host_calls:corpus-vst3 clap_host_calls:corpus-clap; do
      fuzzer=${target%%:*}
      seeds=${target#*:}
      echo "== libFuzzer: ${fuzzer//_/ } for ${seconds} s"
      mkdir -p "$here/build-fuzz/$seeds"
      (cd "$here/build-fuzz" &&
        ./fuzz/${fuzzer}_fuzzer -fork="$jobs" -max_total_time="$seconds" -max_len=2048 -timeout=60 \
          -rss_limit_mb=2048 -print_final_stats=1 "$seeds" "$here/fuzz/$seeds")
    done
    ;;
  *)
    echo "unknown run '$run': address, thread or fuzz" >&2
    exit 2
    ;;
  esac
done
echo "sanitizer runs passed: ${runs[*]}"
