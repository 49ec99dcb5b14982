# The steps of scripts/test and the scheduler that runs them side by side:
# sourced by scripts/test, after lib.sh.
#
# A step is a command run in the background with its output in its own log
# (CI_LOGS/<name>.log). It starts once the steps it needs have passed and
# its kind has room. Builds and unit tests (the busy kinds) may run side by
# side, at most CI_AT_ONCE of them and one build at a time (each builds on
# every core): a unit run's last slow tests leave cores the next build
# fills. The end-to-end checks play in real time, at most CI_E2E_AT_ONCE at
# once (a check waits for what it sees within times a crowded machine
# stretches). Where CI_E2E_BESIDE is 1, the checks run beside the busy
# steps, which run at a lower priority (KORRIN_CI_NICE, 19 unless told) and
# so take only what the checks leave: a game's main thread cannot keep
# every core busy. Where CI_E2E_CORES is set too, each check runs on that
# many cores of its own (the last ones of the machine). Where CI_E2E_BESIDE
# is 0, a check never runs beside a busy step. The soaks judge memory and
# faults, not frame times: they run beside each other, at a priority
# between the two, and beside everything where the checks run beside the
# busy steps (else beside the checks only while two checks may run at
# once).
# A step records its results in CI_RESULT, one line each:
#   pass N | fail N TEXT | group NAME ok | group NAME failed TEXT
# (a group, such as the soak of both sanitizers, counts once).

CI_STEPS=()
CI_NICE="${KORRIN_CI_NICE:-19}"
CI_SOAK_NICE=10
CI_E2E_BESIDE="${CI_E2E_BESIDE:-0}"
CI_E2E_CORES="${CI_E2E_CORES:-0}"
declare -A CI_KIND CI_NEEDS CI_CMD CI_STATE CI_STEP_OF CI_STARTED CI_SLOT_OF

# ci_step NAME KIND "NEEDS" COMMAND ARGS...: adds a step to the plan.
ci_step() {
  local name=$1
  CI_STEPS+=("$name")
  CI_KIND[$name]=$2
  CI_NEEDS[$name]=$3
  shift 3
  CI_CMD[$name]=$(printf '%q ' "$@")
  CI_STATE[$name]=waiting
}

# ci_file NAME: the path of a step's files, without an extension.
ci_file() { printf '%s/%s' "$CI_LOGS" "${1//:/-}"; }

ci_result() { echo "$*" >>"$CI_RESULT"; }

# ci_ready NAME: 0 when every step it needs has passed, 1 while one has
# not ended yet, 2 when one failed or did not run.
ci_ready() {
  local need
  for need in ${CI_NEEDS[$1]}; do
    case "${CI_STATE[$need]}" in
    ok) ;;
    failed | skipped) return 2 ;;
    *) return 1 ;;
    esac
  done
  return 0
}

ci_running() {
  local name n=0
  for name in "${CI_STEPS[@]}"; do
    [ "${CI_STATE[$name]}" = running ] && [ "${CI_KIND[$name]}" = "$1" ] && n=$((n + 1))
  done
  echo "$n"
}

# ci_busy_running: how many builds and unit runs are running.
ci_busy_running() { echo $(($(ci_running build) + $(ci_running test))); }

ci_has_room() {
  local busy e2e soak mixed=0
  busy=$(ci_busy_running)
  e2e=$(ci_running e2e)
  soak=$(ci_running soak)
  if [ "$CI_E2E_BESIDE" -eq 1 ]; then
    case "${CI_KIND[$1]}" in
    build) [ "$busy" -lt "$CI_AT_ONCE" ] && [ "$(ci_running build)" -eq 0 ] ;;
    test) [ "$busy" -lt "$CI_AT_ONCE" ] ;;
    e2e) [ "$e2e" -lt "$CI_E2E_AT_ONCE" ] ;;
    soak) true ;;
    *) return 1 ;;
    esac
    return
  fi
  # Checks and soaks side by side only where two checks may run at once.
  [ "${CI_E2E_AT_ONCE:-1}" -gt 1 ] && mixed=1
  case "${CI_KIND[$1]}" in
  build) [ "$e2e" -eq 0 ] && [ "$soak" -eq 0 ] && [ "$busy" -lt "$CI_AT_ONCE" ] && [ "$(ci_running build)" -eq 0 ] ;;
  test) [ "$e2e" -eq 0 ] && [ "$soak" -eq 0 ] && [ "$busy" -lt "$CI_AT_ONCE" ] ;;
  e2e) [ "$busy" -eq 0 ] && { [ "$mixed" -eq 1 ] || [ "$soak" -eq 0 ]; } && [ "$e2e" -lt "${CI_E2E_AT_ONCE:-1}" ] ;;
  soak) [ "$busy" -eq 0 ] && { [ "$mixed" -eq 1 ] || [ "$e2e" -eq 0 ]; } ;;
  *) return 1 ;;
  esac
}

# ci_cpu_list: the numbers of the processors this run may use, one a line
# (the machine's may not start at 0 where the run is confined to some).
ci_cpu_list() {
  local part
  for part in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
    case "$part" in
    *-*) seq "${part%-*}" "${part#*-}" ;;
    *) echo "$part" ;;
    esac
  done
}

# ci_e2e_slot: the first slot of cores no running check holds.
ci_e2e_slot() {
  local slot name taken
  for ((slot = 0; slot < CI_E2E_AT_ONCE; slot++)); do
    taken=0
    for name in "${!CI_SLOT_OF[@]}"; do
      [ "${CI_SLOT_OF[$name]}" -eq "$slot" ] && taken=1
    done
    [ "$taken" -eq 0 ] && { echo "$slot"; return; }
  done
  echo 0
}

# ci_e2e_cpus SLOT: the cores of a slot, counted from the machine's last.
ci_e2e_cpus() {
  local cpus first
  mapfile -t cpus < <(ci_cpu_list)
  first=$((${#cpus[@]} - ($1 + 1) * CI_E2E_CORES))
  [ "$first" -ge 0 ] || first=0
  local IFS=,
  echo "${cpus[*]:first:CI_E2E_CORES}"
}

ci_start() {
  local name=$1 base cpus=""
  base=$(ci_file "$name")
  CI_STARTED[$name]=$SECONDS
  if [ "${CI_KIND[$name]}" = e2e ] && [ "$CI_E2E_CORES" -gt 0 ]; then
    CI_SLOT_OF[$name]=$(ci_e2e_slot)
    cpus=$(ci_e2e_cpus "${CI_SLOT_OF[$name]}")
  fi
  (
    CI_RESULT="$base.result"
    CI_LOG="$base.log"
    CI_E2E_CPUS=$cpus
    # Everything a busy step starts (its display, its Wine server) yields
    # to the checks.
    case "${CI_KIND[$name]}" in build | test) renice -n "$CI_NICE" -p "$BASHPID" >/dev/null ;; esac
    : >"$CI_RESULT"
    eval "${CI_CMD[$name]}"
    rc=$?
    times >"$base.times"
    exit $rc
  ) >"$base.log" 2>&1 </dev/null &
  CI_STEP_OF[$!]=$name
  CI_STATE[$name]=running
}

# ci_skip NAME: a step whose needs failed counts as failed, without a run.
ci_skip() {
  local name=$1 base need why=""
  base=$(ci_file "$name")
  for need in ${CI_NEEDS[$name]}; do
    case "${CI_STATE[$need]}" in failed | skipped) why="$need failed" ;; esac
  done
  CI_STATE[$name]=skipped
  echo "$name not-run - -" >>"$CI_LOGS/steps.txt"
  case "$name" in
  soak:*) echo "group soak failed $name: not run ($why)" >"$base.result" ;;
  *) echo "fail 1 $name: not run ($why)" >"$base.result" ;;
  esac
  printf '\n== %s: not run (%s)  [%s]\n' "$name" "$why" "$(date +%T)"
}

# ci_cpu_seconds FILE: the user + system seconds of the children in the
# output of `times` (its second line).
ci_cpu_seconds() {
  [ -s "$1" ] || { echo "?"; return; }
  tr -d 's' <"$1" | awk 'NR == 2 { for (i = 1; i <= NF; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] } }
                         END { printf "%.0f", s }'
}

# ci_print_log NAME: a step's log, without the lines of things that passed
# and the build's progress lines (the whole log stays in CI_LOGS).
ci_print_log() {
  grep -vE '^ +[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|^ +Start +[0-9]+: |^\[[0-9]+/[0-9]+\] ' \
    "$(ci_file "$1").log"
}

ci_finish() {
  local name=$1 rc=$2 base verdict wall cpu
  base=$(ci_file "$name")
  wall=$((SECONDS - CI_STARTED[$name]))
  cpu=$(ci_cpu_seconds "$base.times")
  if [ "$rc" -eq 0 ]; then
    CI_STATE[$name]=ok
    verdict=ok
  else
    CI_STATE[$name]=failed
    verdict=FAILED
  fi
  echo "$name $verdict $wall $cpu" >>"$CI_LOGS/steps.txt"
  [ "$rc" -eq 0 ] || verdict+=" (exit code $rc)"
  printf '\n== %s: %s, %d s, %s s of processor time  [%s]\n' "$name" "$verdict" "$wall" "$cpu" "$(date +%T)"
  ci_print_log "$name"
}

# ci_run_steps: runs the plan until every step has ended or was skipped.
ci_run_steps() {
  local name pid rc started
  trap ci_stop INT TERM
  : >"$CI_LOGS/steps.txt"
  while :; do
    started=1
    while [ "$started" -eq 1 ]; do
      started=0
      for name in "${CI_STEPS[@]}"; do
        [ "${CI_STATE[$name]}" = waiting ] || continue
        ci_ready "$name"
        case $? in
        0) ci_has_room "$name" && { ci_start "$name"; started=1; } ;;
        2) ci_skip "$name"; started=1 ;;
        esac
      done
    done
    [ "${#CI_STEP_OF[@]}" -gt 0 ] || break
    pid=""
    wait -n -p pid
    rc=$?
    [ -n "$pid" ] && [ -n "${CI_STEP_OF[$pid]:-}" ] || continue
    name=${CI_STEP_OF[$pid]}
    unset "CI_STEP_OF[$pid]" "CI_SLOT_OF[$name]"
    ci_finish "$name" "$rc"
  done
  trap - INT TERM
}

# ci_stop: ends the running steps and everything they started.
ci_stop() {
  local pid
  echo "interrupted: stopping the running steps" >&2
  for pid in "${!CI_STEP_OF[@]}"; do
    ci_kill_tree "$pid"
  done
  wait
  exit 130
}
# ci_kill_tree PID: the process and its descendants, all listed before any
# is stopped (a parent told to stop first might start another child).
ci_kill_tree() {
  local pids=("$1") i=0 child
  while [ "$i" -lt "${#pids[@]}" ]; do
    for child in $(pgrep -P "${pids[$i]}"); do pids+=("$child"); done
    i=$((i + 1))
  done
  kill -STOP "${pids[@]}" 2>/dev/null
  kill -TERM "${pids[@]}" 2>/dev/null
  kill -CONT "${pids[@]}" 2>/dev/null
}

# ci_summary: the steps' times, the failures and the count of results.
ci_summary() {
  local name line passed=0 failed=0 failures=() kind n text
  declare -A group_failed=()
  echo
  echo "== steps (wall seconds, processor seconds)"
  awk '{ printf "  %-34s %-8s %6s %7s\n", $1, $2, $3, $4 }' "$CI_LOGS/steps.txt"
  for name in "${CI_STEPS[@]}"; do
    [ -f "$(ci_file "$name").result" ] || continue
    while read -r kind n text; do
      case "$kind" in
      pass) passed=$((passed + n)) ;;
      fail) failed=$((failed + n)); failures+=("$text") ;;
      group)
        # n is the group's name; text starts with ok or failed.
        [ -n "${group_failed[$n]+x}" ] || group_failed[$n]=0
        case "$text" in failed*) group_failed[$n]=1; failures+=("${text#failed }") ;; esac
        ;;
      esac
    done <"$(ci_file "$name").result"
  done
  for n in "${!group_failed[@]}"; do
    if [ "${group_failed[$n]}" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
  echo
  for line in "${failures[@]}"; do echo "failed: $line"; done
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# --- The steps -------------------------------------------------------------

# ci_cleanup: what a step started (its display, its Wine prefix), undone
# when the step ends, whatever happens.
CI_PREFIX=""
ci_cleanup() {
  if [ -n "$CI_PREFIX" ]; then
    WINEPREFIX="$CI_PREFIX" timeout 20 wineserver -k 2>/dev/null
    WINEPREFIX="$CI_PREFIX" timeout 20 wineserver -w 2>/dev/null
    rm -rf "$CI_PREFIX"
  fi
  stop_xvfb
}

# ci_own_prefix: the step's Windows programs run in a copy of the prefix of
# their own, so that one step's Wine server (and its display) is never
# another's, and no step stops another's server.
# One step at a time needs no copy: the steps use the prefix in turn.
ci_own_prefix() {
  [ "$CI_AT_ONCE" -gt 1 ] || [ "${CI_E2E_AT_ONCE:-1}" -gt 1 ] || [ "$CI_E2E_BESIDE" -eq 1 ] || return 0
  CI_PREFIX=$(wine_prefix_copy) || return 1
  export KORRIN_WINEPREFIX="$CI_PREFIX" WINEPREFIX="$CI_PREFIX"
}

# ci_build PRESET: configures and builds every target of the preset.
ci_build() {
  local preset=$1 folder="build/$1"
  export CCACHE_STATSLOG
  CCACHE_STATSLOG="$(ci_file "build:$preset").ccache"
  if ! with_build_lock "$folder" cmake --preset "$preset" >/dev/null ||
    ! with_build_lock "$folder" cmake --build --preset "$preset" -j "$KORRIN_JOBS"; then
    ci_result fail 1 "$preset: build failed"
    return 1
  fi
  ci_ccache_report "$CCACHE_STATSLOG"
}

# ci_ccache_report STATSLOG: how many compiles the cache answered.
ci_ccache_report() {
  [ -f "$1" ] || { echo "compile cache: nothing compiled"; return 0; }
  awk '/^#/ { n++ } /^(direct|preprocessed)_cache_hit$/ { hit++ } /^cache_miss$/ { miss++ }
       END { printf "compile cache: %d of %d compiles were hits, %d misses\n", hit, n, miss }' "$1"
}

# ci_count_ctest PRESET: adds the totals of the preset's ctest run in this
# step's log: the cases of each test program that passed (a program runs
# in shards, each one CTest test), each other test once, and the CTest tests
# that failed.
ci_count_ctest() {
  local preset=$1 line total nfail passed
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$CI_LOG" | tail -n1)
  if [ -z "$line" ]; then
    ci_result fail 1 "$preset: no test result"
    return 1
  fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  nfail=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$(ci_passed_cases "$KORRIN_ROOT/build/$preset/Testing/Temporary/LastTest.log")
  [ -n "$passed" ] || passed=$((total - nfail))
  echo "$preset: $passed test cases passed in $((total - nfail)) CTest tests"
  ci_result pass "$passed"
  [ "$nfail" -eq 0 ] && return 0
  ci_result fail "$nfail" "$preset: $nfail failed"
  return 1
}

# ci_passed_cases LASTTEST_LOG: the cases passed by the CTest tests that
# passed: a Google Test program's own count ("[  PASSED  ] N tests."), 1 for
# any other test; nothing when the log cannot be read.
ci_passed_cases() {
  [ -r "$1" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Test: / { cases = -1 }
       /^\[  PASSED  \] [0-9]+ tests?\.\r?$/ { cases = $4 }
       /^Test Passed\.$/ { total += (cases < 0 ? 1 : cases) }
       END { print total + 0 }' "$1"
}

# ci_unit_tests PRESET: the preset's unit tests, as many at once as there
# are cores, on a display of their own.
ci_unit_tests() {
  local preset=$1 display
  trap ci_cleanup EXIT
  start_xvfb display || { ci_result fail 1 "$preset: no display"; return 1; }
  export DISPLAY="$display"
  if [ "$preset" = windows ]; then
    ci_own_prefix || { ci_result fail 1 "$preset: no Wine prefix"; return 1; }
    # One Wine server (and one start of the prefix's services) for the
    # whole run, not a new one whenever no test program happens to run;
    # it ends with the step (ci_cleanup).
    [ -n "$CI_PREFIX" ] && wineserver -p </dev/null >/dev/null 2>&1
  fi
  ci_seed_test_costs "$preset"
  # The C library's heap on large pages, as the game has it
  # (platform/sdl/heap_pages.h): the tests fault in less memory.
  GLIBC_TUNABLES="glibc.malloc.hugetlb=1" ctest --preset "$preset" -j "$KORRIN_JOBS" --timeout 300
  ci_count_ctest "$preset"
}

# ci_seed_test_costs PRESET: a build folder whose tests never ran gets the
# costs an earlier run measured (tests/costs/PRESET.txt, CTest's own cost
# file), so that CTest starts the longest tests first: without them a fresh
# clone starts them in the order they were added, and the step waits on
# the last long game to end on its own. The folder's own run replaces them.
ci_seed_test_costs() {
  local seed="$KORRIN_ROOT/tests/costs/$1.txt" dir="$KORRIN_ROOT/build/$1/Testing/Temporary"
  [ -f "$seed" ] && [ ! -f "$dir/CTestCostData.txt" ] || return 0
  mkdir -p "$dir" && cp "$seed" "$dir/CTestCostData.txt"
}

# ci_e2e_checks_longest_first: the checks in tests/e2e, those that took
# longest in an earlier run first (tests/costs/e2e.txt, "name seconds"; see
# scripts/save_test_costs), then the rest by name: a long check started
# last would end the run alone.
ci_e2e_checks_longest_first() {
  compgen -G 'tests/e2e/*.sh' |
    awk -v costs="$KORRIN_ROOT/tests/costs/e2e.txt" '
      BEGIN { while ((getline line < costs) > 0) { split(line, f, " "); cost[f[1]] = f[2] } }
      { name = $0; sub(/.*\//, "", name); sub(/\.sh$/, "", name); print cost[name] + 0, $0 }' |
    sort -k1,1nr -k2,2 | awk '{ print $2 }'
}

# ci_e2e_needs CHECK: the builds an end-to-end check runs programs of.
ci_e2e_needs() {
  local needs="build:linux"
  grep -qi 'wine' "$1" && needs+=" build:windows"
  grep -q 'linux-asan' "$1" && needs+=" build:linux-asan"
  echo "$needs"
}

# ci_e2e CHECK: one end-to-end check; one under Wine in a prefix of its own.
ci_e2e() {
  local check=$1 name
  name=$(basename "$check" .sh)
  trap ci_cleanup EXIT
  if grep -qi 'wine' "$check"; then
    ci_own_prefix || { ci_result fail 1 "e2e $name: no Wine prefix"; return 1; }
  fi
  # On the cores of its own where it runs beside the busy steps.
  local pin=()
  if [ -n "${CI_E2E_CPUS:-}" ]; then
    pin=(taskset -c "$CI_E2E_CPUS")
    echo "on cores $CI_E2E_CPUS"
  fi
  if "${pin[@]}" timeout 600 bash "$check"; then
    ci_result pass 1
  else
    ci_result fail 1 "e2e $name"
    return 1
  fi
}

# ci_soak PRESET: the short soak of one sanitizer build.
ci_soak() {
  local preset=$1
  # A soak judges memory and faults, not how fast its frames come: the two
  # run side by side, and beside the end-to-end checks where two of those
  # may run at once.
  if nice -n "$CI_SOAK_NICE" timeout 1500 bash scripts/soak --minutes 3 --kills 2 --presets "$preset"; then
    ci_result group soak ok
  else
    ci_result group soak failed "soak $preset"
    return 1
  fi
}
