#!/usr/bin/env bash
# Kivo 3 set-up, build, run and test.
#   ./kivo.sh run [editor]  install what is missing, build what the program
#                           needs, start the simulator (or the editor)
#   ./kivo.sh test          install what is missing, build, run every test
# FUZZ_SECONDS=<s> fixes how long each fuzz target runs.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
jobs=$(nproc)
# One compiler cache for every build tree; paths below the checkout are
# hashed relative to it, so another checkout of the same commit hits too.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
launcher=()
use_ccache() {
  command -v ccache >/dev/null || return 0
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # One test run leaves three build trees of objects: make sure they fit,
  # without ever lowering a larger limit (0 is no limit).
  local max
  max=$(ccache -k max_size 2>/dev/null || echo 0)
  if awk -v m="$max" 'BEGIN { n = m + 0; u = m; gsub(/[0-9. ]/, "", u)
        f = u ~ /^T/ ? 1024 : u ~ /^G/ ? 1 : u ~ /^M/ ? 1 / 1024 : u ~ /^K/ ? 1 / 1048576 : 1 / 1073741824
        exit !(n > 0 && n * f < 10) }'; then
    ccache -M 10G >/dev/null
  fi
}

# ---- Phases: each prints its wall-clock minutes (and the CPU minutes of
# everything it ran), and a summary closes the run.
summary=()
phase_start=0 cpu_start=0
cpu_ticks() { # user+system clock ticks of every finished child of this shell
  local stat
  stat=$(< /proc/$$/stat)
  stat=${stat##*) }
  read -r -a f <<< "$stat"
  echo $(( f[13] + f[14] ))
}
phase_begin() {
  phase_name=$1
  phase_start=$(date +%s.%N)
  cpu_start=$(cpu_ticks)
}
phase_end() {
  local now cpu line
  now=$(date +%s.%N)
  cpu=$(( $(cpu_ticks) - cpu_start ))
  line=$(awk -v s="$phase_start" -v e="$now" -v c="$cpu" -v hz="$(getconf CLK_TCK)" -v n="$phase_name" \
    'BEGIN { printf "%-22s %5.1f min  (cpu %.1f min)", n, (e - s) / 60, c / hz / 60 }')
  echo "== phase: $line"
  summary+=("$line")
  phase_name=""
}
run_start=$(date +%s.%N)
print_summary() {
  local rc=$?
  [ -z "${phase_name:-}" ] || summary+=("$(printf '%-22s failed' "$phase_name")")
  [ ${#summary[@]} -gt 0 ] || return $rc
  echo "== summary ($jobs jobs)"
  local l
  for l in "${summary[@]}"; do echo "   $l"; done
  awk -v s="$run_start" -v e="$(date +%s.%N)" 'BEGIN { printf "   %-22s %5.1f min\n", "total", (e - s) / 60 }'
  return $rc
}
trap print_summary EXIT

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
  use_ccache
}

# Both trees are built with clang: it compiled this code two to four times
# faster than g++ at the same optimisation, and the sanitizer tree with its
# fuzz targets needs it anyway.
configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" "$@" >/dev/null
  # moc misses headers that joined a library's glob since the last build:
  # make every autogen step look again (it only runs moc where needed).
  find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
}

build() { # dir [targets...]
  local dir=$1; shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

# One clang tree checks the code under AddressSanitizer and
# UndefinedBehaviorSanitizer: its tests, and its fuzz targets (everything is
# instrumented for coverage too, so the targets link the same libraries).
# The tests read the shipped content the normal tree generated: generating
# it again with instrumented generators only costs.
check_args=(-DKIVO_SANITIZE=ON -DKIVO_FUZZ=ON -DKIVO_BENCH=OFF -DKIVO_CONTENT_FROM="$top/build/bin" -DCMAKE_BUILD_TYPE=Debug)
# A third clang tree runs the tests labelled threads (the helper threads'
# hand-overs, see kivo_threads_tests) under ThreadSanitizer; it builds only
# those tests and the libraries they link. A race it reports fails the run.
threads_args=(-DKIVO_THREADS=ON -DKIVO_BENCH=OFF -DKIVO_CONTENT_FROM="$top/build/bin" -DCMAKE_BUILD_TYPE=Debug)
# Every fuzz target runs, as many at once as there are cores, for a time
# that keeps the whole phase near four minutes (FUZZ_SECONDS overrides).
# Any target that finds a crash, leak or hang fails the run.
run_fuzzers() {
  local targets=() f
  for f in build-check/fuzz/fuzz_*; do
    if [ -f "$f" ] && [ -x "$f" ]; then targets+=("$f"); fi
  done
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets were built"; return 1; }
  local seconds=${FUZZ_SECONDS:-}
  if [ -z "$seconds" ]; then
    seconds=$(( 240 * jobs / ${#targets[@]} ))
    [ "$seconds" -le 120 ] || seconds=120
    [ "$seconds" -ge 30 ] || seconds=30
  fi
  echo "== fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
  local logs=build-check/fuzz-logs failed=() running=0 name
  mkdir -p "$logs"
  local -A pids=()
  for f in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      fuzz_wait_one; running=$((running - 1))
    fi
    name=$(basename "$f")
    mkdir -p "build-check/fuzz-corpus/$name"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$f" -max_total_time="$seconds" \
      -malloc_limit_mb=64 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      "build-check/fuzz-corpus/$name" "$top/fuzz/seeds/${name#fuzz_}" >"$logs/$name.log" 2>&1 &
    pids[$!]=$name
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do fuzz_wait_one; running=$((running - 1)); done
  [ ${#failed[@]} -eq 0 ] || { echo "failed fuzz targets: ${failed[*]}"; return 1; }
}
fuzz_wait_one() { # waits for the next fuzz target of run_fuzzers to end, shows its end
  local pid rc=0 name
  wait -n -p pid "${!pids[@]}" || rc=$?
  name=${pids[$pid]}
  unset "pids[$pid]"
  echo "-- $name"
  tail -n 15 "$logs/$name.log"
  if [ "$rc" -ne 0 ]; then echo "fuzz target $name failed (exit $rc)"; failed+=("$name"); fi
}

run_ctest() { # dir [ctest args...]
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 "$@"
}

# LeakSanitizer's own tracer now and then crashes at a test program's exit,
# after every case has passed ("Tracer caught signal 11" and "LeakSanitizer
# has encountered a fatal error", no leak report): a fault of the sanitizer
# runtime, not of the program. Such a test is run once more on its own; any
# other failure, a leak report included, fails at once.
run_ctest_sanitized() { # dir
  local dir=$1 log="$1/ctest-sanitized.log" name block
  if run_ctest "$dir" 2>&1 | tee "$log"; then return 0; fi
  local failed=()
  mapfile -t failed < <(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log")
  [ "${#failed[@]}" -gt 0 ] || return 1
  for name in "${failed[@]}"; do
    # The test's own output: from its result line to the next test's line.
    block=$(awk -v n="$name" '
      $0 ~ "Test +#[0-9]+: " n " " { on = 1; next }
      on && (/^ *Start +[0-9]+: / || / Test +#[0-9]+: /) { exit }
      on { print }' "$log")
    if ! grep -q "LeakSanitizer has encountered a fatal error" <<< "$block" ||
       grep -q "ERROR: LeakSanitizer: detected memory leaks\|ERROR: AddressSanitizer\|runtime error:" <<< "$block" ||
       ! grep -q "^Totals: [0-9]* passed, 0 failed" <<< "$block"; then
      echo "== $name failed"
      return 1
    fi
    echo "== $name: the leak checker's tracer crashed after every case passed; running it once more"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" -R "^$name\$" --output-on-failure --timeout 600 || return 1
  done
}

case "${1:-}" in
  run)
    program=Kivo3
    shift
    if [ "${1:-}" = editor ]; then program=KVEditor3; shift; fi
    install_packages
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Only the program and the content it reads beside it.
    targets=$(ninja -C build -t targets all 2>/dev/null || true)
    if ! grep -q "^$program: " <<< "$targets"; then
      echo "$program is not part of this checkout yet." >&2
      exit 1
    fi
    build build "$program" kivo_content
    exec "build/bin/$program" "$@"
    ;;
  test)
    phase_begin "packages"; install_packages; phase_end
    phase_begin "normal build"
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo; build build
    phase_end
    phase_begin "check build"
    configure build-check "${check_args[@]}"; build build-check
    phase_end
    phase_begin "fuzzing"; run_fuzzers; phase_end
    phase_begin "sanitizer tests"
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    # Mesa unloads its driver when the display closes, before the leak check
    # at exit: the driver's own leaks then have no module to be matched by.
    # Loaded from the start, the driver stays, and its leaks are named.
    driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
    LD_PRELOAD=$driver \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest_sanitized build-check
    phase_end
    phase_begin "tests"
    echo "== tests"
    run_ctest build
    phase_end
    phase_begin "thread tests"
    echo "== tests of the helper threads under ThreadSanitizer"
    configure build-threads "${threads_args[@]}"
    build build-threads $(cat build-threads/threads-tests.txt)
    # Without address randomisation where the system lets a program ask
    # for it: on kernels that randomise more address bits than this
    # sanitizer's runtime knows, it stops at start-up.
    norandom=()
    if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
    TSAN_OPTIONS=suppressions=$top/scripts/tsan.supp "${norandom[@]}" \
      xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-threads -L threads -j "$jobs" --output-on-failure --timeout 600
    phase_end
    ;;
  *)
    echo "usage: $0 run [editor] | test" >&2; exit 2 ;;
esac
