#!/usr/bin/env bash
# Measures the report generator on inventory tables of 100,000 and 1,000,000 records: the text
# files of "Short Narrow Report" and "Full Report" beside `vantorel-dbf dump` of the same table
# into a file (in record order, and in the category order the reports follow), and pages laid
# out per second without drawing. The page cache is warm and each figure is the best of several
# runs, so the figures compare the programs, not the disk.
#
# Usage: bench/run_report_bench.sh [options]
#   --build-dir DIR   build folder holding bench/bench_report and tools/vantorel-dbf
#                     (default: $BUILD_DIR, else build/dev of this source tree)
#   --dir DIR         scratch folder for the tables and outputs (default: a new temporary one)
#   --records "N..."  table sizes (default: "100000 1000000")
#   --repeat R        runs of each measurement, the fastest counts (default: 3)
#
# A table of 1,000,000 records takes about 690 MB with its index; the Full Report's text file
# of it about 850 MB.

set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=${BUILD_DIR:-$here/../build/dev}
scratch=
sizes="100000 1000000"
repeat=3

die() {
    echo "run_report_bench: $*" >&2
    exit 1
}

while (($#)); do
    case $1 in
    --build-dir) build_dir=${2:?--build-dir needs a folder}; shift 2 ;;
    --dir) scratch=${2:?--dir needs a folder}; shift 2 ;;
    --records) sizes=${2:?--records needs sizes}; shift 2 ;;
    --repeat) repeat=${2:?--repeat needs a number}; shift 2 ;;
    -h | --help) sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown option $1 (try --help)" ;;
    esac
done

[[ $repeat =~ ^[1-9][0-9]?$ ]] || die "--repeat wants a number from 1 to 99"
bench=$build_dir/bench/bench_report
dbf_tool=$build_dir/tools/vantorel-dbf
[[ -x $bench ]] || die "$bench not found: build the target bench_report, or give --build-dir"
[[ -x $dbf_tool ]] || die "$dbf_tool not found: build the target vantorel-dbf, or give --build-dir"

made_scratch=0
if [[ -z $scratch ]]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-report-bench.XXXXXX")
    made_scratch=1
fi
mkdir -p "$scratch"
results=$(mktemp "${TMPDIR:-/tmp}/vantorel-report-results.XXXXXX")
cleanup() {
    rm -f "$results"
    if ((made_scratch)); then rm -rf -- "$scratch"; fi
}
trap cleanup EXIT

# best_time COMMAND...: the shortest wall time of $repeat runs, in seconds, the command's
# standard output going to the file $scratch/dump.txt.
best_time() {
    local best='' t0 t1 i
    for ((i = 0; i < repeat; i++)); do
        t0=$EPOCHREALTIME
        "$@" >"$scratch/dump.txt" || die "failed: $*"
        t1=$EPOCHREALTIME
        best=$(awk -v a="$t0" -v b="$t1" -v best="$best" \
            'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.6f", best }')
    done
    echo "$best"
}

for n in $sizes; do
    table=$scratch/INV$n.DBF
    if [[ ! -f $table ]]; then
        echo "== $n records: creating $table" >&2
        "$bench" create "$table" "$n" >/dev/null || die "bench_report create failed"
    fi
    sync -- "$table"
    cat -- "$table" >/dev/null

    echo "== $n records: vantorel-dbf dump" >&2
    printf 'dump\trecord order\t%s\t%s\t0\t0\n' "$n" "$(best_time "$dbf_tool" dump "$table")" >>"$results"
    printf 'dump\tcategory order\t%s\t%s\t0\t0\n' "$n" \
        "$(best_time "$dbf_tool" dump "$table" --tag NEWINDEX)" >>"$results"
    rm -f -- "$scratch/dump.txt"

    for report in "Short Narrow Report" "Full Report"; do
        echo "== $n records: $report" >&2
        "$bench" text "$table" "$report" "$scratch/report.txt" "$repeat" >>"$results" ||
            die "bench_report text failed"
        # Writing as many bytes, and nothing else: what the file system alone costs.
        bytes=$(stat -c %s "$scratch/report.txt")
        rm -f -- "$scratch/report.txt"
        printf 'write\t%s\t%s\t%s\t0\t%s\n' "$report" "$n" \
            "$(best_time head -c "$bytes" /dev/zero)" "$bytes" >>"$results"
        "$bench" pages "$table" "$report" "$repeat" >>"$results" || die "bench_report pages failed"
    done
done

cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
echo
echo "Report generator benchmark: ${cpu:-unknown CPU}, $(nproc) CPUs, warm page cache, best of $repeat runs"
awk -F'\t' '
{ key = $1 SUBSEP $2 SUBSEP $3; secs[key] = $4; pages[key] = $5; bytes[key] = $6
  if (!($3 in seen)) { seen[$3] = 1; order[++count] = $3 } }
END {
    for (i = 1; i <= count; i++) {
        n = order[i]
        printf "\n  %d records\n", n
        printf "    %-44s %9s %9s %12s\n", "", "seconds", "pages", "MB written"
        printf "    %-44s %9.3f\n", "vantorel-dbf dump, record order", secs["dump", "record order", n]
        printf "    %-44s %9.3f\n", "vantorel-dbf dump, category order", secs["dump", "category order", n]
        split("Short Narrow Report|Full Report", names, "|")
        for (j = 1; j <= 2; j++) {
            r = names[j]
            t = secs["text", r, n]
            printf "    %-44s %9.3f %9d %12.1f\n", "text file, " r, t, pages["text", r, n], bytes["text", r, n] / 1e6
            printf "    %-44s %9.2f  (target: at most 3)\n", "  times the dump in record order", t / secs["dump", "record order", n]
            printf "    %-44s %9.2f\n", "  times the dump in category order", t / secs["dump", "category order", n]
            w = secs["write", r, n]
            printf "    %-44s %9.3f %9s %12.1f\n", "  as many bytes of zeros written to a file", w, "", bytes["write", r, n] / 1e6
            p = secs["pages", r, n]
            printf "    %-44s %9.3f %9d   %.0f pages a second\n", "pages, " r, p, pages["pages", r, n], pages["pages", r, n] / p
        }
    }
}' "$results"
