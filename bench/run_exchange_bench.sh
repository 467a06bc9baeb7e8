#!/usr/bin/env bash
# Measures export, import and search and replace on an inventory table of a million records,
# beside other programs doing the like with the same data in the same run: `vantorel-dbf dump`
# of the table to a file (the export's reference) and sqlite3's .import of the exported CSV into
# a table with an index (the import's reference). The page cache is warm; each figure is the
# best of several runs.
#
# Usage: bench/run_exchange_bench.sh [options]
#   --build-dir DIR   build folder holding bench/bench_exchange, bench/bench_report and
#                     tools/vantorel-dbf (default: $BUILD_DIR, else build/dev of this tree)
#   --dir DIR         scratch folder (default: a new folder under $TMPDIR or /tmp)
#   --records N       table size (default: 1000000)
#   --repeat R        runs of each step, the fastest counts (default: 3)
#   --keep            keep the scratch folder
#
# A million records take about 670 MB as a table; the exports and imports need about 2.5 GB.

set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=${BUILD_DIR:-$here/../build/dev}
scratch=
records=1000000
repeat=3
keep=0

die() {
    echo "run_exchange_bench: $*" >&2
    exit 1
}

while (($#)); do
    case $1 in
    --build-dir) build_dir=${2:?--build-dir needs a folder}; shift 2 ;;
    --dir) scratch=${2:?--dir needs a folder}; shift 2 ;;
    --records) records=${2:?--records needs a number}; shift 2 ;;
    --repeat) repeat=${2:?--repeat needs a number}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown option $1 (try --help)" ;;
    esac
done
[[ $records =~ ^[1-9][0-9]*$ ]] || die "--records wants a whole number"
[[ $repeat =~ ^[1-9][0-9]?$ ]] || die "--repeat wants a number from 1 to 99"

bench=$build_dir/bench/bench_exchange
maker=$build_dir/bench/bench_report
dbf_tool=$build_dir/tools/vantorel-dbf
for tool in "$bench" "$maker" "$dbf_tool"; do
    [[ -x $tool ]] || die "$tool not found: build it, or give --build-dir"
done
command -v sqlite3 >/dev/null || die "sqlite3 not found (apt-get install sqlite3)"

made_scratch=0
if [[ -z $scratch ]]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-exchange.XXXXXX")
    made_scratch=1
fi
mkdir -p "$scratch"
cleanup() { ((keep || !made_scratch)) || rm -rf -- "$scratch"; }
trap cleanup EXIT

seconds_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }

table=$scratch/INV.DBF
echo "== creating $table ($records records)" >&2
"$maker" create "$table" "$records" >/dev/null 2>&1 || die "bench_report create failed"
# The new table on disk first, so that its writeback does not slow the first measurements.
sync
cat -- "$table" >/dev/null

declare -A time
run_best() { # name command...: the fastest of $repeat runs of the command, in seconds
    local name=$1 t0 t1 runs=()
    shift
    for ((i = 0; i < repeat; i++)); do
        t0=$EPOCHREALTIME
        "$@" >/dev/null || die "failed: $*"
        t1=$EPOCHREALTIME
        runs+=("$(seconds_of "$t0" "$t1")")
    done
    time[$name]=$(best "${runs[@]}")
}

echo "== export" >&2
run_best dump sh -c '"$1" dump "$2" --tag NEWINDEX >"$3"' _ "$dbf_tool" "$table" "$scratch/dump.txt"
run_best text "$bench" export "$table" text "$scratch/OUT.TXT"
run_best csv "$bench" export "$table" csv "$scratch/OUT.CSV"
run_best dbf "$bench" export "$table" dbf "$scratch/OUT.DBF"

echo "== import" >&2
run_best import_text "$bench" import text "$scratch/OUT.TXT" "$scratch/IMPORT.DBF"
run_best import_csv "$bench" import csv "$scratch/OUT.CSV" "$scratch/IMPORT.DBF"
run_best import_dbf "$bench" import dbf "$scratch/OUT.DBF" "$scratch/IMPORT.DBF"
# The same CSV into sqlite3: 22 text columns, an index on the upper-cased category as the
# program's sort index has it, the header line skipped.
columns=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) printf "%sc%d TEXT", (i > 1 ? "," : ""), i; exit }' "$scratch/OUT.CSV")
run_best sqlite sh -c 'rm -f "$1"; sqlite3 "$1" "CREATE TABLE t($2); CREATE INDEX t_sort ON t(upper(c12));" ".mode csv" ".import --skip 1 $3 t"' \
    _ "$scratch/sqlite.db" "$columns" "$scratch/OUT.CSV"

echo "== search and replace" >&2
# One brand of the twelve the table is made of, and back again, so every run changes as many.
replaced=$("$bench" replace "$table" Kestrel Falcon | cut -f4)
"$bench" replace "$table" Falcon Kestrel >/dev/null
run_best replace sh -c '"$1" replace "$2" Kestrel Falcon && "$1" replace "$2" Falcon Kestrel' _ "$bench" "$table"
replace_one=$(awk -v t="${time[replace]}" 'BEGIN { printf "%.3f", t / 2 }')

cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
echo
echo "Data exchange benchmark: ${cpu:-unknown CPU}, $(nproc) CPUs, $records records, warm page cache, best of $repeat runs"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '  %-52s %8s\n' "" seconds
printf '  %-52s %8s\n' "vantorel-dbf dump, sort order, to a file" "${time[dump]}"
printf '  %-52s %8s  %sx the dump (target: at most 1.5)\n' "export, ASCII delimited text" "${time[text]}" "$(ratio "${time[text]}" "${time[dump]}")"
printf '  %-52s %8s  %sx the dump (target: at most 1.5)\n' "export, spreadsheet CSV" "${time[csv]}" "$(ratio "${time[csv]}" "${time[dump]}")"
printf '  %-52s %8s\n' "export, dBASE table" "${time[dbf]}"
printf '  %-52s %8s\n' "sqlite3 .import of the CSV, indexed table" "${time[sqlite]}"
for kind in text csv dbf; do
    printf '  %-52s %8s  %sx sqlite3 (target: below 1)\n' "import of the $kind export, indexed database" "${time[import_$kind]}" "$(ratio "${time[import_$kind]}" "${time[sqlite]}")"
done
printf '  %-52s %8s  (%s records changed)\n' "search and replace of one brand, no confirmation" "$replace_one" "$replaced"
