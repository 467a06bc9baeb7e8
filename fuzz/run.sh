#!/usr/bin/env bash
# Fuzzes the readers of untrusted files: builds the libFuzzer targets with clang (CMake preset
# "fuzz", in build/fuzz) and runs each for SECONDS (default 60).
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#   targets: dbf_read mdx_walk key_expression ini_file list_file report_file
#            delimited_read csv_read (default: all)
#
# The committed corpus fuzz/corpus/<target> is read, never written: inputs that reach new code
# go to a scratch corpus, build/fuzz/scratch/<target>/corpus (or $VANTOREL_FUZZ_SCRATCH/...),
# which later runs start from. A crash leaves its input in .../<target>/artifacts/; reproduce
# it with `build/fuzz/fuzz/fuzz_<target> FILE`, shrink it with `-minimize_crash=1 -runs=100000`,
# and commit the small file to fuzz/corpus/<target>/ once the fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    targets=(dbf_read mdx_walk key_expression ini_file list_file report_file delimited_read
             csv_read)
fi

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz/run.sh: clang++ is not installed, so there is no libFuzzer build; skipped."
    echo "(The corpora still replay as tests in every build: ctest -R fuzz.)"
    exit 0
fi
if ! log=$(cmake --preset fuzz 2>&1); then
    echo "$log"
    exit 1
fi
engine=$(sed -n 's/^VANTOREL_FUZZ_ENGINE:INTERNAL=//p' build/fuzz/CMakeCache.txt)
if [[ $engine != libFuzzer ]]; then
    echo "fuzz/run.sh: clang cannot link -fsanitize=fuzzer (the libFuzzer runtime is missing); skipped."
    exit 0
fi
cmake --build --preset fuzz -j "${JOBS:-2}" --target "${targets[@]/#/fuzz_}"

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The targets write each input to a file: in memory that costs microseconds, on a disk
# filesystem each rewrite is flushed when closed, many times slower. A target that crashes
# leaves its files behind; they go with this run's folder.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
    TMPDIR=$(mktemp -d /dev/shm/vantorel-fuzz-run.XXXXXX)
    export TMPDIR
    trap 'rm -rf "$TMPDIR"' EXIT
fi
scratch=${VANTOREL_FUZZ_SCRATCH:-build/fuzz/scratch}
failed=()
for target in "${targets[@]}"; do
    work=$scratch/$target
    mkdir -p "$work/corpus" "$work/artifacts"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$work/artifacts/")
    if [[ -f fuzz/dict/$target.dict ]]; then
        args+=(-dict="fuzz/dict/$target.dict")
    fi
    case $target in
        # Room for tables of a few records and indexes of a few more nodes than the seeds.
        dbf_read) args+=(-max_len=8192) ;;
        mdx_walk) args+=(-max_len=24576) ;;
    esac
    echo "== $target, $seconds s"
    if ! "build/fuzz/fuzz/fuzz_$target" "${args[@]}" "$work/corpus" "fuzz/corpus/$target"; then
        failed+=("$target")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz/run.sh: faults found by ${failed[*]}; inputs in $scratch/<target>/artifacts/"
    exit 1
fi
echo "fuzz/run.sh: no fault found in ${targets[*]}"
