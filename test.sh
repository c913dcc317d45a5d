#!/usr/bin/env bash
# Sets everything up (idempotent), then checks the include lines against the
# library order (scripts/check-includes.py) and the messages passed by number
# (scripts/check-message-names.py) and builds and runs everything CI
# checks:
#  1. one clang build with AddressSanitizer and UndefinedBehaviorSanitizer
#     (build-asan/): the test suites with ctest, then each fuzz harness of fuzz/
#     for a fixed, short number of inputs on its seed corpus, from a fixed
#     random seed so that a run can be repeated (longer sessions with other
#     seeds are for finding faults, not for CI);
#  2. what ./run.sh builds (g++, release, in build/), and the client run once;
#  3. the test suites named *ThreadSafetyTest under ThreadSanitizer (build-tsan/,
#     only the test executables that have such suites).
# WZ_SANITIZE=0 ./test.sh: step 1 with g++ and no sanitizers (build-test/), no
#   fuzzing; then step 2.
# WZ_SANITIZE=thread ./test.sh: step 3 alone.
# WZ_UNITY=0 ./test.sh: every build file by file, without precompiled headers.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
wz_install_packages
sanitize=${WZ_SANITIZE:-1}
# Each step says how long the one before it took, in wall seconds and in the
# CPU seconds of everything it ran (on a shared machine the wall time says
# little), so that CI's time budget can be followed step by step.
wz_top_pid=$$
wz_cpu_ticks() {
  # The script's own and its finished children's user and system ticks
  # (fields 14 to 17 of /proc/PID/stat, after the command's name).
  local stat rest
  stat=$(cat "/proc/$wz_top_pid/stat" 2>/dev/null) || { echo 0; return; }
  rest=${stat##*) }
  # shellcheck disable=SC2086
  set -- $rest
  echo $((${12} + ${13} + ${14} + ${15}))
}
wz_tick=$(getconf CLK_TCK 2>/dev/null || echo 100)
wz_step_report() {
  printf '(%s: %d s, %d s CPU)\n' "$wz_step_name" $((SECONDS - wz_step_start)) \
    $((($(wz_cpu_ticks) - wz_step_ticks) / wz_tick))
}
wz_step_start=$SECONDS
wz_step_ticks=$(wz_cpu_ticks)
step() {
  if [ -n "${wz_step_name:-}" ]; then wz_step_report; fi
  wz_step_name=$*; wz_step_start=$SECONDS; wz_step_ticks=$(wz_cpu_ticks)
  printf '\n== %s\n' "$*"
}
# Builds started beside a step (see below) end with the script.
wz_background_pid=
wz_end_background_builds() {
  [ -n "${wz_background_pid:-}" ] || return 0
  kill -TERM -- "-$wz_background_pid" 2>/dev/null || true
  wait "$wz_background_pid" 2>/dev/null || true
  wz_background_pid=
}
# (Only the script itself reports at its exit, not the subshells of its pipelines.)
trap 'if [ "$BASHPID" = "$wz_top_pid" ]; then
  if [ -n "${wz_step_name:-}" ]; then wz_step_report; fi
  wz_end_background_builds
fi' EXIT

# Cheap, so first: no include may run up the library order, and no message
# goes by its number.
step "include order"
python3 scripts/check-includes.py --summary
step "messages by name"
python3 scripts/check-message-names.py --summary

# The test executables that hold a *ThreadSafetyTest suite, by area.
wz_tsan_areas=()
for d in tests/*/; do
  if grep -rqE '^\s*TEST(_F|_P)?\(\s*[A-Za-z0-9_]*ThreadSafetyTest\s*,' "$d"; then
    wz_tsan_areas+=("$(basename "$d")")
  fi
done
wz_tsan_build() {
  [ ${#wz_tsan_areas[@]} -gt 0 ] || return 0
  # shellcheck disable=SC2046
  wz_configure build-tsan clang clang++ -DWZ_BUILD_TESTS=ON -DWZ_BUILD_FUZZ=OFF -DWZ_SANITIZE=thread \
    $(wz_unity_options)
  wz_compile build-tsan "${wz_tsan_areas[@]/#/test_}"
}

# The release build and the ThreadSanitizer build need nothing of step 1:
# they start beside it at the lowest priority, so that they take only what
# step 1 leaves of the cores (its configure, its last links, the ends of the
# suites and of the fuzzing), and their own steps then finish what is left.
# Their output is dropped: those steps build again in the foreground (a
# no-op when nothing is left), so a failure shows there.
wz_start_background_builds() {
  set -m # a process group of their own, to end them all at once
  # Side by side, so that each one's configure (on one core) overlaps the
  # other's compiling.
  ( renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
    wz_release_build &
    wz_tsan_build &
    wait ) >/dev/null 2>&1 </dev/null &
  wz_background_pid=$!
  set +m
}
# Waits for them, back at normal priority (root only) now that they hold up
# the run.
wz_wait_background_builds() {
  [ -n "$wz_background_pid" ] || return 0
  renice -n 0 -g "$wz_background_pid" >/dev/null 2>&1 || true
  wait "$wz_background_pid" || true
  wz_background_pid=
}

# shellcheck disable=SC2046
case "$sanitize" in
  0|OFF|off)
    step "test suites (g++, no sanitizers)"
    wz_configure build-test gcc g++ -DWZ_BUILD_TESTS=ON -DWZ_BUILD_FUZZ=OFF -DWZ_SANITIZE=OFF \
      $(wz_unity_options)
    wz_compile build-test
    (cd build-test && ctest --output-on-failure -j "$(nproc)")
    ;;
  thread) ;;
  *)
    step "test suites and fuzz harnesses (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
    wz_start_background_builds
    # The harnesses' short runs here go without coverage feedback in the
    # libraries (WZ_FUZZ_COVERAGE): a fuzzing session builds with it.
    wz_configure build-asan clang clang++ -DWZ_BUILD_TESTS=ON -DWZ_BUILD_FUZZ=ON -DWZ_SANITIZE=ON \
      -DWZ_FUZZ_COVERAGE=OFF $(wz_unity_options)
    wz_compile build-asan
    step "test suites run (sanitized)"
    (cd build-asan && ctest --output-on-failure -j "$(nproc)")

    # Each harness runs on a copy of its seeds (so they stay as they are); the
    # harnesses run side by side, one per core.
    fuzz_one() {
      local n=$1 seeds log rc=0 runs=300 maxlen=1024
      # Harnesses whose inputs each draw a whole entity, rebuild a dimension
      # block, read (and draw) a whole drawing or make a drawing of their own
      # run fewer of them, so that no one harness holds up the step.
      case "$n" in
        DimRecomputeFuzzer|UndoSequenceFuzzer) runs=100 ;;
        XrefMergeFuzzer) runs=50 ;;
        HatchDrawFuzzer|MlattFuzzer|DwfEventFuzzer|AveRecordFuzzer) runs=150 ;;
        DxfReadFuzzer|DwgReadFuzzer|DrawingDrawFuzzer) runs=200 ;;
        StyleProxyRecordFuzzer|SceneStyleRecordFuzzer|NamedObjectRecordFuzzer|TableDataRecordFuzzer|\
        TableObjectRecordFuzzer|VariableTextFuzzer|TessellationFuzzer|LeaderRecordFuzzer|MlineRecordFuzzer|\
        WipeoutRecordFuzzer|MeshRecordFuzzer) runs=250 ;;
      esac
      # Inputs are cut to maxlen, seeds too: a harness whose seeds are whole
      # drawings or multileader records longer than 1 KiB takes them whole
      # (cut, the drawings lose their entities and the records fail to read).
      case "$n" in
        DrawingDrawFuzzer) maxlen=6144 ;;
        AcisModelFuzzer) maxlen=4096 ;;
        LeaderRecordFuzzer) maxlen=4096 ;;
      esac
      seeds=$(mktemp -d); log=$(mktemp)
      if [ -d "fuzz/corpus/$n" ]; then cp "fuzz/corpus/$n"/* "$seeds"/; fi
      LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "build-asan/fuzz/$n" -runs="$runs" -max_len="$maxlen" -seed=1 "$seeds" >"$log" 2>&1 || rc=$?
      if [ $rc -eq 0 ]; then
        echo "fuzz $n: $(grep -E '^Done [0-9]+ runs' "$log" || echo done)"
      else
        cat "$log"; echo "fuzz $n: FAILED"
      fi
      rm -rf "$seeds" "$log"
      return $rc
    }
    export -f fuzz_one
    step "fuzz harnesses"
    # The harnesses whose inputs each read or make a whole database start first,
    # so that none of them is left running alone at the end.
    slow="DimRecomputeFuzzer DwgReadFuzzer DrawingDrawFuzzer SceneStyleRecordFuzzer DxfReadFuzzer StyleProxyRecordFuzzer NamedObjectRecordFuzzer VariableTextFuzzer DwfEventFuzzer XrefMergeFuzzer"
    { for n in $slow; do if [ -f "fuzz/$n.cpp" ]; then echo "$n"; fi; done
      for f in fuzz/*.cpp; do n=$(basename "$f" .cpp); case " $slow " in *" $n "*) ;; *) echo "$n" ;; esac; done
    } | xargs -r -P "$(nproc)" -I{} bash -c 'fuzz_one {}'
    ;;
esac

if [ "$sanitize" != "thread" ]; then
  step "./run.sh (g++, release)"
  wz_wait_background_builds
  ./run.sh
fi

case "$sanitize" in
  0|OFF|off) ;;
  *)
    # Suites named *ThreadSafetyTest run under ThreadSanitizer; only the test
    # executables that have such a suite are built for it.
    step "thread-safety suites (clang, ThreadSanitizer)"
    if [ ${#wz_tsan_areas[@]} -eq 0 ]; then
      echo "no *ThreadSafetyTest suite yet: skipped"
    else
      wz_wait_background_builds
      wz_tsan_build
      for a in "${wz_tsan_areas[@]}"; do
        t=build-tsan/tests/test_$a
        if ! "$t" --gtest_list_tests --gtest_filter='*ThreadSafetyTest.*' | grep -q '^  '; then
          echo "test_$a: no *ThreadSafetyTest test found in the executable"; exit 1
        fi
        if ! TSAN_OPTIONS="second_deadlock_stack=1 ${TSAN_OPTIONS:-}" "$t" --gtest_filter='*ThreadSafetyTest.*'; then
          echo "test_$a: a thread-safety test failed or ThreadSanitizer reported a race (see above)"; exit 1
        fi
      done
    fi
    ;;
esac
