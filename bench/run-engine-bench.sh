#!/usr/bin/env bash
# The engine's benchmarks on a directory of a million subscribers, side by side with the same
# statements run by GDAL's ogrinfo over the same DBF files and by the sqlite3 shell on a copy
# imported with ogr2ogr and indexed on nom, fm and n_ul.
#
# Usage: bench/run-engine-bench.sh
#   KVARSEL_BUILD_DIR  the build folder (default build/; configure it as Release)
#   KVARSEL_BENCH_DIR  the directory to run on (default $KVARSEL_BUILD_DIR/bench-data/dir1m);
#                      generated when it holds no tel.DBF
# Needs gdal-bin, sqlite3 and time (scripts/install-deps.sh --bench). The ogrinfo runs take up to a
# minute each; every outside run is made once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVARSEL_BUILD_DIR:-$root/build}
dir=${KVARSEL_BENCH_DIR:-$build/bench-data/dir1m}
export KVARSEL_BENCH_DIR=$dir
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in ogrinfo ogr2ogr sqlite3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh --bench" >&2; exit 1; }
done
cmake --build "$build" --target bench_engine kvarsel-gen kvarsel-sql >/dev/null
sql=$build/tools/kvarsel-sql/kvarsel-sql
if [ ! -f "$dir/tel.DBF" ]; then
  "$build/tools/dbfgen/kvarsel-gen" --out "$dir" --subscribers 1000000 --streets 2000 --regions 60 --seed 7
fi

# The criteria the benchmark uses: a subscriber in the middle of tel.
IFS=$'\t' read -r nom street house < <("$sql" "$dir" "select nom, n_ul, dom from tel limit 1 offset 500000" | tail -n 1)
select="select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech from tel t,ulica u where t.n_ul = u.n_ul"
names=(ByNumber BySurnamePrefix ByStreetOrderedBySurname ByStreetAndHouse StreetList)
statements=(
  "$select and t.nom = $nom order by t.nom"
  "$select and t.fm LIKE 'ИВАН%' order by t.fm"
  "$select and u.n_ul = $street order by t.fm"
  "$select and u.n_ul = $street and t.dom = '$house' order by t.nom"
  "select * from ulica order by name"
)

echo "== ours: bench_engine (Google Benchmark) on $dir"
"$build/bench/engine/bench_engine" --benchmark_out="$work/ours.json" --benchmark_out_format=json
peak_kb=$(/usr/bin/time -f %M "$sql" "$dir" "${statements[1]}" 2>&1 >/dev/null | tail -n 1)

echo "== theirs: ogrinfo -dialect SQLite over the DBF files (one run each)"
ms_now() { date +%s%N; }
for i in "${!names[@]}"; do
  start=$(ms_now)
  ogrinfo -ro -q -dialect SQLite -sql "${statements[$i]}" "$dir" >/dev/null 2>&1
  echo "${names[$i]} $(( ($(ms_now) - start) / 1000000 ))" | tee -a "$work/ogrinfo.txt"
done

echo "== theirs: sqlite3 on a copy imported with ogr2ogr, indexed on nom, fm and n_ul"
start=$(ms_now)
ogr2ogr -f SQLite "$work/copy.sqlite" "$dir" tel ulica
sqlite3 "$work/copy.sqlite" "create index tel_nom on tel(nom); create index tel_fm on tel(fm);
  create index tel_n_ul on tel(n_ul); create index ulica_n_ul on ulica(n_ul);"
echo "import and indexes: $(( ($(ms_now) - start) / 1000000 )) ms"
for i in "${!names[@]}"; do
  # The shell's timer measures the statement alone, without the process start: wall time in whole
  # milliseconds, processor time (user + system) in microseconds.
  times=$(printf '.output /dev/null\n.timer on\n%s;\n' "${statements[$i]}" | sqlite3 "$work/copy.sqlite" |
          sed -n 's/^Run Time: real \([0-9.]*\) user \([0-9.]*\) sys \([0-9.]*\).*/\1 \2 \3/p' | tail -n 1)
  rows=$(sqlite3 "$work/copy.sqlite" "select count(*) from (${statements[$i]})")
  echo "${names[$i]} $times $rows" | tee -a "$work/sqlite3.txt"
done

python3 - "$work" "$dir" "$peak_kb" <<'PY'
import json, os, sys
work, folder, peak_kb = sys.argv[1], sys.argv[2], int(sys.argv[3])
ours = {b["name"].split("/iterations")[0]: b for b in json.load(open(os.path.join(work, "ours.json")))["benchmarks"]}
ogr = {n: float(ms) for n, ms in (l.split() for l in open(os.path.join(work, "ogrinfo.txt")))}
lite = {}
for line in open(os.path.join(work, "sqlite3.txt")):
    n, real, user, system, rows = line.split()
    # Below the wall clock's millisecond the processor time tells more.
    seconds = float(real) if float(real) >= 0.001 else float(user) + float(system)
    lite[n] = (seconds * 1000, int(rows))

def ms(b):
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1000}[b["time_unit"]]

tel = os.path.getsize(os.path.join(folder, "tel.DBF"))
print()
print(f"Directory {folder}: tel.DBF {tel / 2**20:.0f} MiB")
print(f"{'statement':26} {'rows':>6} {'ours first':>11} {'ours warm':>10} {'ogrinfo':>10} {'x first':>8}"
      f" {'sqlite3':>9} {'x first':>8} {'x warm':>7}")
worst_first = 0
for n in ogr:
    first, warm = ms(ours["FirstAfterStart/" + n]), ms(ours["Warm/" + n])
    worst_first = max(worst_first, first)
    rows = int(ours["Warm/" + n].get("rows", 0))
    l_ms, l_rows = lite[n]
    flag = "" if rows == l_rows else f"  (sqlite3 found {l_rows} rows)"
    print(f"{n:26} {rows:>6} {first:>8.1f} ms {warm:>7.1f} ms {ogr[n]:>7.0f} ms {ogr[n] / first:>7.0f}x"
          f" {l_ms:>6.1f} ms {l_ms / first:>7.1f}x {l_ms / warm:>6.1f}x{flag}")
create = ms(ours["CreateDataModule"])
print()
print(f"creating DM1:                 {create:.1f} ms (goal <= 300 ms)")
print(f"slowest first search:         {worst_first:.1f} ms (goal <= 50 ms)")
print(f"search by number, table open: {ms(ours['Warm/ByNumber']):.2f} ms (goal <= 2 ms)")
print(f"engine peak memory (kvarsel-sql, surname search): {peak_kb / 1024:.0f} MiB = {peak_kb * 1024 / tel:.2f} x tel.DBF"
      f" (goal <= 1.5)")
print("(sqlite3: its timer's wall time, or its processor time where the wall time reads below 1 ms.)")
PY
