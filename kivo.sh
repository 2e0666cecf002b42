#!/usr/bin/env bash
# Kivo 3 set-up, build, run and test.
#   ./kivo.sh run    install what is missing, build, start the simulator
#   ./kivo.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
jobs=$(nproc)
# One compiler cache for every build tree; paths below the checkout are
# hashed relative to it, so another checkout of the same commit hits too.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

install_packages() {
  local wanted missing=()
  wanted=$(cat scripts/deps/*.txt | sed 's/#.*//' | tr -s ' \n' '\n' | sort -u)
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  # moc misses headers that joined a library's glob since the last build:
  # make every autogen step look again (it only runs moc where needed).
  find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build "$dir" -j "$jobs"
}

run_fuzzers() {
  local seconds=${FUZZ_SECONDS:-120}
  CC=clang CXX=clang++ configure_build build-fuzz -DKIVO_FUZZ=ON -DKIVO_CONTENT=OFF -DKIVO_BENCH=OFF -DBUILD_TESTING=OFF
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    local name seeds corpus
    name=$(basename "$f")
    seeds="$top/fuzz/seeds/${name#fuzz_}"
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "== fuzzing $name for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$f" -max_total_time="$seconds" -malloc_limit_mb=64 -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=1 "$corpus" "$seeds" 2>&1 | tail -n 15
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $name failed"; exit 1; }
  done
}

run_ctest() { # dir
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 600
}

case "${1:-}" in
  run)
    install_packages
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [ -x build/bin/Kivo3 ]; then
      exec build/bin/Kivo3 "${@:2}"
    fi
    echo "Built programs:"; ls build/bin | grep -E '^(Kivo3|KVEditor3|Ostrel)$' || true
    ;;
  test)
    install_packages
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    configure_build build-asan -DKIVO_SANITIZE=ON -DKIVO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    run_fuzzers
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan
    echo "== tests"
    run_ctest build
    ;;
  *)
    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
