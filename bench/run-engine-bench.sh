#!/usr/bin/env bash
# The engine's benchmarks, whole process against whole process: each statement run by kvarsel-sql
# over the DBF files and by the sqlite3 shell over a copy imported with ogr2ogr and indexed on nom,
# fm and n_ul; medians of eleven runs each, all timed by one process, warm runs and sqlite3 taking
# turns. kvarsel-sql runs with a warm aid cache and with an empty one (the first start after the
# table changed: XDG_CACHE_HOME is a folder of its own, emptied before each run). Then the
# in-process figures: bench_engine, and the main window from exec until it is mapped under Xvfb
# with openbox.
#
# Usage: bench/run-engine-bench.sh [DIR ...]
#   KVARSEL_BUILD_DIR  the build folder (default build/; configure it as Release or RelWithDebInfo)
#   DIR                directories to run on (default: bench-data/dir1m, 1,000,000 subscribers, and
#                      bench-data/varied1m, 1,000,000 of another shape: 60,000 streets, a named street
#                      of key 0, subscribers without a number, more deleted records, long surnames);
#                      the defaults are generated when missing.
#   KVARSEL_BENCH_SKIP_INPROCESS=1  only the whole-process table
# Needs gdal-bin, sqlite3 and python3 (scripts/install-deps.sh --bench); Xvfb, openbox and xdotool for
# the window's figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${KVARSEL_BUILD_DIR:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=11
floorRuns=21 # short processes: more runs to steady their medians

for tool in ogr2ogr sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh --bench" >&2; exit 1; }
done
cmake --build "$build" --target bench_engine kvarsel-gen kvarsel-sql kvarsel >/dev/null
sql=$build/tools/kvarsel-sql/kvarsel-sql
gen=$build/tools/dbfgen/kvarsel-gen

if [ $# -gt 0 ]; then
  dirs=()
  for dir in "$@"; do dirs+=("$(realpath "$dir")"); done
else
  dirs=("$build/bench-data/dir1m" "$build/bench-data/varied1m")
  [ -f "${dirs[0]}/tel.DBF" ] ||
    "$gen" --out "${dirs[0]}" --subscribers 1000000 --streets 2000 --regions 60 --seed 7
  [ -f "${dirs[1]}/tel.DBF" ] ||
    "$gen" --out "${dirs[1]}" --subscribers 1000000 --streets 60000 --regions 60 --seed 11 --varied
fi

# Times whole processes, wall and processor milliseconds (user + system) of each, into FILE as lines
# "NAME KIND WALL CPU", and the floors' labels into FILE.floors. One timing process starts and waits
# for every run: a timer started anew for each run (a Python interpreter) put about a millisecond of
# its own start into every figure, which flattered every ratio to sqlite3's few milliseconds. Warm
# runs and sqlite3 take turns, so that both see the machine in the same state; the runs with an
# empty cache (the folder emptied first) come after them. Not in between: a run that has just built
# the aids (read the whole table, written the cache) leaves the processes after it slower for a
# while, ours by a millisecond and sqlite3 by a third of one, which is no steady state of either.
# The first two runs of each statement are not counted, for the same reason: the first builds its
# aids, and the second is the first after that.
# Usage: time_runs FILE CACHE FOLDER SQLITE_COPY NAME STATEMENT [NAME STATEMENT ...]; the program,
# $sql, and the numbers of runs, $runs and $floorRuns, are the script's.
time_runs() {
  python3 - "$sql" "$runs" "$floorRuns" "$@" <<'PY'
import os, shutil, sys, time
sql, runs, floor_runs, out, cache, folder, copy = sys.argv[1:8]
statements = list(zip(sys.argv[8::2], sys.argv[9::2]))
# What a process costs before any statement: the goal leaves a statement 2 x sqlite3 less these.
floors = [
    ("an empty program (true)", ["true"]),
    ("sqlite3 :memory: select 1", ["sqlite3", ":memory:", "select 1"]),
    ("kvarsel-sql --version", [sql, "--version"]),
    ("kvarsel-sql over the folder: select 1", [sql, folder, "select 1"]),
    # The least an empty cache can cost: whatever answers the first statement after the table
    # changed, without an index built ahead of time, reads the whole table once.
    ("reading tel.DBF once (cat)", ["cat", os.path.join(folder, "tel.DBF")]),
]
devnull = os.open(os.devnull, os.O_WRONLY)
actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
env = dict(os.environ, XDG_CACHE_HOME=cache)
def run(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, env, file_actions=actions)
    _, _, usage = os.wait4(pid, 0)
    wall = (time.perf_counter_ns() - start) / 1e6
    return f"{wall:.2f} {(usage.ru_utime + usage.ru_stime) * 1000:.2f}"
with open(out + ".floors", "w") as f:
    f.writelines(label + "\n" for label, _ in floors)
with open(out, "a") as f:
    run([sql, folder, "select 1"])
    for _ in range(int(floor_runs)):
        for i, (_, command) in enumerate(floors):
            f.write(f"floor{i} warm {run(command)}\n")
    for name, statement in statements:
        ours = [sql, folder, statement]
        run(ours)
        run(ours)
        for _ in range(int(runs)):
            f.write(f"{name} warm {run(ours)}\n")
            f.write(f"{name} sqlite3 {run(['sqlite3', copy, statement])}\n")
        for _ in range(int(runs)):
            shutil.rmtree(cache, ignore_errors=True)
            f.write(f"{name} cold {run(ours)}\n")
PY
}

for dir in "${dirs[@]}"; do
  name=$(basename "$dir")
  # The criteria: a subscriber in the middle of tel with a number and a street (the 500,000th of a
  # million, as the figures have always been taken; the middle one of a smaller directory).
  IFS=$'\t' read -r nom street < <("$sql" "$dir" \
    "select nom, n_ul from tel where nom is not null and n_ul > 0 limit 1 offset (select
      case when count(*) > 500000 then 500000 else count(*) / 2 end from tel where nom is not null and n_ul > 0)" | tail -n 1)
  select="select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech from tel t,ulica u where t.n_ul = u.n_ul"
  names=(ByNumber StreetBySurname StreetList AllByNumberLimit20 AllBySurnameLimit20 SurnamePrefix)
  statements=(
    "$select and t.nom = $nom order by t.nom"
    "$select and u.n_ul = $street order by t.fm"
    "select * from ulica order by name"
    "$select order by t.nom limit 20"
    "$select order by t.fm limit 20"
    "$select and t.fm LIKE 'ИВАН%' order by t.fm"
  )

  copy=$build/bench-data/$name.sqlite
  if [ ! -f "$copy" ] || [ "$copy" -ot "$dir/tel.DBF" ]; then
    rm -f "$copy"
    ogr2ogr -f SQLite "$copy" "$dir" tel ulica
    sqlite3 "$copy" "create index tel_nom on tel(nom); create index tel_fm on tel(fm);
      create index tel_n_ul on tel(n_ul); create index ulica_n_ul on ulica(n_ul);"
  fi

  cache=$work/cache-$name
  : >"$work/$name.txt"
  pairs=()
  for i in "${!names[@]}"; do
    s=${statements[$i]}
    rows=$(XDG_CACHE_HOME=$cache "$sql" "$dir" "select count(*) from ($s)" | tail -n 1)
    lite_rows=$(sqlite3 "$copy" "select count(*) from ($s)")
    echo "${names[$i]} rows $rows $lite_rows" >>"$work/$name.txt"
    pairs+=("${names[$i]}" "$s")
  done
  time_runs "$work/$name.txt" "$cache" "$dir" "$copy" "${pairs[@]}"

  python3 - "$work/$name.txt" "$dir" <<'PY'
import os, statistics, sys
path, folder = sys.argv[1], sys.argv[2]
runs, rows, order = {}, {}, []
for line in open(path):
    parts = line.split()
    if parts[1] == "rows":
        rows[parts[0]] = (parts[2], parts[3])
        continue
    if parts[0] not in order and not parts[0].startswith("floor"):
        order.append(parts[0])
    runs.setdefault((parts[0], parts[1]), []).append((float(parts[2]), float(parts[3])))
def med(n, kind, k):
    return statistics.median(r[k] for r in runs[(n, kind)])
tel = os.path.getsize(os.path.join(folder, "tel.DBF"))
print()
print(f"Directory {folder}: tel.DBF {tel / 2**20:.0f} MiB; medians of {len(runs[(order[0], 'warm')])} whole processes,"
      " wall ms (processor ms)")
floor_labels = open(path + ".floors").read().splitlines()
# The floor under an empty cache.
reading = med(f"floor{next(i for i, l in enumerate(floor_labels) if l.startswith('reading tel.DBF'))}", "warm", 0)
print(f"{'statement':22} {'rows':>7} {'sqlite3':>14} {'ours, empty cache':>19} {'ratio':>6} {'ours, warm':>14} {'ratio':>6}")
for n in order:
    lite, cold, warm = med(n, "sqlite3", 0), med(n, "cold", 0), med(n, "warm", 0)
    litec, coldc, warmc = med(n, "sqlite3", 1), med(n, "cold", 1), med(n, "warm", 1)
    ours_rows, lite_rows = rows[n]
    flag = "" if ours_rows == lite_rows else f"  (sqlite3 found {lite_rows})"
    if 2 * lite < reading:
        flag += "  (empty cache: 2 x sqlite3 is below reading tel.DBF once)"
    print(f"{n:22} {ours_rows:>7} {lite:>6.1f} ({litec:>5.1f}) {cold:>10.1f} ({coldc:>6.1f}) {cold / lite:>6.1f}"
          f" {warm:>6.1f} ({warmc:>5.1f}) {warm / lite:>6.1f}{flag}")
print("Goal: ours <= 2 x sqlite3 for every statement, both columns; the surname prefix keeps its lead.")
print(f"Where 2 x sqlite3 is below reading tel.DBF once ({reading:.1f} ms), no reader whose aids were not")
print("built ahead of time can meet it with an empty cache.")
print(f"Floors, medians of {len(runs[('floor0', 'warm')])} whole processes, wall ms (processor ms):")
for i, label in enumerate(floor_labels):
    print(f"  {label:38} {med(f'floor{i}', 'warm', 0):>5.2f} ({med(f'floor{i}', 'warm', 1):>5.2f})")
PY
done

[ "${KVARSEL_BENCH_SKIP_INPROCESS:-}" = 1 ] && exit 0

for dir in "${dirs[@]}"; do
  echo
  # Medians of five repetitions: where the user's aid cache lacks this directory's aids, the first
  # repetition builds them, and a mean would mix that one start into the warm figures.
  echo "== in process: bench_engine on $dir (medians of 5 repetitions; the aid cache warm)"
  KVARSEL_BENCH_DIR=$dir "$build/bench/engine/bench_engine" \
    --benchmark_filter='CreateDataModule|BySurnamePrefix|OpenAllSubscribers' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 | grep -E '^Benchmark|_median'

  if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null; then
    printf '[STANDARD1]\npath=%s\n' "$dir" >"$work/engine.ini"
    "$root/tests/desktop/with-xvfb.sh" bash -c '
      openbox >/dev/null 2>&1 & wm=$!
      sleep 1
      for _ in 1 2 3 4 5; do
        start=$(date +%s%N)
        KVARSEL_ENGINE_CONFIG='"$work/engine.ini"' '"$build/src/kvarsel"' >/dev/null 2>&1 & app=$!
        until xdotool search --onlyvisible --name "^Ведара$" >/dev/null 2>&1; do sleep 0.005; done
        echo $(( ($(date +%s%N) - start) / 1000000 ))
        kill $app; wait $app 2>/dev/null
      done
      kill $wm' >"$work/mapped.txt"
    echo "exec -> main window mapped (Xvfb, openbox), median of 5: $(sort -n "$work/mapped.txt" | sed -n 3p) ms (goal <= 350 ms)"
  fi
done
