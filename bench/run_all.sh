#!/usr/bin/env bash
# Benchmarks of station_means: whole runs against the fscanf/fprintf baseline
# and against cat, peak resident memory, and token reader throughput.
#
#   bench/run_all.sh generate   write the data sets into $BENCH_DATA
#   bench/run_all.sh run        check, time and measure everything
#   bench/run_all.sh all        both
#
# BUILD_DIR    build folder configured with -DSTATION_MEANS_BENCH=ON (/tmp/build-bench)
# BENCH_DATA   data sets and results, outside the repository (/tmp/station_means_bench)
# BENCH_SETS   data sets to use ("typical many large long_token")
# BENCH_REPEATS  timed runs of each program per set (default: 21 typical, 7 many, 5 large, 5 long_token)
set -euo pipefail

BUILD_DIR=${BUILD_DIR:-/tmp/build-bench}
BENCH_DATA=${BENCH_DATA:-/tmp/station_means_bench}
SETS=${BENCH_SETS:-typical many large long_token}

TOOL=$BUILD_DIR/station_means
BASELINE=$BUILD_DIR/bench/bench_baseline
GENERATE=$BUILD_DIR/bench/bench_generate
RUN=$BUILD_DIR/bench/bench_run
TOKENS=$BUILD_DIR/bench/bench_token_reader
FLOOR=$BUILD_DIR/bench/bench_syscall_floor
RESULTS=$BENCH_DATA/results

need() {
    for f in "$@"; do
        [[ -x $f ]] || { echo "missing $f: build with -DSTATION_MEANS_BENCH=ON into $BUILD_DIR" >&2; exit 2; }
    done
}

repeats_for() {
    if [[ -n ${BENCH_REPEATS:-} ]]; then echo "$BENCH_REPEATS"; return; fi
    case $1 in
        typical) echo 21 ;;
        many) echo 7 ;;
        *) echo 5 ;;
    esac
}

generate() {
    need "$GENERATE"
    for set in $SETS; do
        rm -rf "${BENCH_DATA:?}/$set"
        echo "generating $set into $BENCH_DATA/$set"
        "$GENERATE" "$set" "$BENCH_DATA/$set"
    done
    (cd "$BENCH_DATA" && du -sh --apparent-size $SETS)
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -g | head -n 1; }
maximum() { sort -g | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
ratio2() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One run of a program in a set's folder; appends "wall rss status cpu" to $log.
timed_run() {
    local folder=$1 log=$2 console=$3
    shift 3
    local line
    line=$("$RUN" "$folder" "$console" "$@")
    local status
    status=$(echo "$line" | awk '{ print $3 }')
    [[ $status == 0 ]] || { echo "$* exited with status $status in $folder" >&2; exit 1; }
    echo "$line" >> "$log"
}

# The tool and the baseline must write the same bytes: result files and console listing.
check_same_files() {
    local set=$1 folder=$BENCH_DATA/$1 out=$RESULTS/$1
    mkdir -p "$out/tool" "$out/baseline"
    timed_run "$folder" "$out/check.log" "$out/tool/console.txt" "$TOOL"
    cp "$folder/info_out.dat" "$folder/m_out.dat" "$out/tool/"
    timed_run "$folder" "$out/check.log" "$out/baseline/console.txt" "$BASELINE"
    cp "$folder/info_out.dat" "$folder/m_out.dat" "$out/baseline/"
    for f in console.txt info_out.dat m_out.dat; do
        cmp "$out/tool/$f" "$out/baseline/$f" || { echo "$set: $f differs between station_means and the baseline" >&2; exit 1; }
    done
    echo "$set: console listing, info_out.dat and m_out.dat identical ($(wc -l < "$out/tool/m_out.dat") means lines)"
}

whole_runs() {
    local set=$1 folder=$BENCH_DATA/$1 out=$RESULTS/$1 n
    n=$(repeats_for "$set")
    rm -f "$out"/tool.log "$out"/baseline.log "$out"/cat.log "$out"/floor.log
    local files=()
    mapfile -t files < <(cd "$folder" && ls | grep -E '^t.*r\.dat$')
    # Warm cache: the check above already read every file once; cat once more.
    (cd "$folder" && cat "${files[@]}" > /dev/null)
    # The system-call floor writes result files of the sizes station_means wrote.
    local sizes=($(stat -c %s "$out/tool/m_out.dat" "$out/tool/info_out.dat"))
    for ((i = 0; i < n; i++)); do
        timed_run "$folder" "$out/tool.log" /dev/null "$TOOL"
        timed_run "$folder" "$out/baseline.log" /dev/null "$BASELINE"
        timed_run "$folder" "$out/cat.log" /dev/null cat "${files[@]}" "${files[@]}"
        timed_run "$folder" "$out/floor.log" /dev/null "$FLOOR" "${sizes[@]}"
    done
    local tool base cat floor tool_cpu base_cpu cat_cpu tool_rss base_rss bytes
    tool=$(awk '{ print $1 }' "$out/tool.log" | median)
    base=$(awk '{ print $1 }' "$out/baseline.log" | median)
    cat=$(awk '{ print $1 }' "$out/cat.log" | median)
    floor=$(awk '{ print $1 }' "$out/floor.log" | median)
    tool_cpu=$(awk '{ print $4 }' "$out/tool.log" | median)
    base_cpu=$(awk '{ print $4 }' "$out/baseline.log" | median)
    cat_cpu=$(awk '{ print $4 }' "$out/cat.log" | median)
    tool_rss=$(awk '{ print $2 }' "$out/tool.log" | maximum)
    base_rss=$(awk '{ print $2 }' "$out/baseline.log" | maximum)
    bytes=$(cd "$folder" && cat "${files[@]}" | wc -c)
    echo "$set $n $bytes $tool $base $cat $tool_cpu $base_cpu $cat_cpu $tool_rss $base_rss $floor" >> "$RESULTS/summary.txt"
    echo "$set: $n runs each, medians: station_means ${tool}s, baseline ${base}s, cat x2 ${cat}s, system-call floor ${floor}s; peak RSS ${tool_rss} KiB vs ${base_rss} KiB"
}

# One program's time over another's, run by run: the programs ran one right
# after the other, so each ratio is taken in one state of the machine.
#   run_ratios SET TARGET [OVER UNDER [at|within]]  (default: baseline over tool, at least TARGET)
run_ratios() {
    local out=$RESULTS/$1 target=$2 over=${3:-baseline} under=${4:-tool} way=${5:-at} ratios reached
    ratios=$(paste -d' ' <(awk '{ print $1 }' "$out/$under.log") <(awk '{ print $1 }' "$out/$over.log") |
        awk '{ print $2 / $1 }')
    if [[ $way == at ]]; then
        reached=$(awk -v t="$target" '$1 >= t' <<< "$ratios" | wc -l)
        way="at ${target}x or more"
    else
        reached=$(awk -v t="$target" '$1 <= t' <<< "$ratios" | wc -l)
        way="within ${target}x"
    fi
    printf '  run by run: lowest %.2fx, median %.2fx, highest %.2fx; %d of %d runs %s\n' \
        "$(minimum <<< "$ratios")" "$(median <<< "$ratios")" "$(maximum <<< "$ratios")" \
        "$reached" "$(wc -l <<< "$ratios")" "$way"
}

# verdict "A / B >= 15": met or MISSED, the condition evaluated by awk.
verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo MISSED; fi; }

report() {
    local s=$RESULTS/summary.txt
    echo
    echo "## Whole runs ($(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), load average before: $LOAD_BEFORE, after: $(cut -d' ' -f1-3 /proc/loadavg))"
    echo
    echo "| set | station data | station_means | baseline | cat x2 | system-call floor | baseline / station_means | station_means / cat | station_means / floor | CPU s: station_means, baseline, cat | peak RSS KiB: station_means, baseline |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|"
    while read -r set n bytes tool base cat tcpu bcpu ccpu trss brss floor; do
        printf '| %s (%s runs) | %.1f MB | %.4f s | %.4f s | %.4f s | %.4f s | %s× | %s× | %s× | %.3f, %.3f, %.3f | %s, %s |\n' \
            "$set" "$n" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$tool" "$base" "$cat" "$floor" \
            "$(ratio "$base" "$tool")" "$(ratio "$tool" "$cat")" "$(ratio2 "$tool" "$floor")" "$tcpu" "$bcpu" "$ccpu" "$trss" "$brss"
    done < "$s"
    echo
    echo "## Targets"
    echo
    local line
    if line=$(grep '^large ' "$s"); then
        read -r _ _ _ tool base cat _ _ _ trss _ <<< "$line"
        echo "- large, station_means at least 15x faster than the baseline: $(ratio "$base" "$tool")x, $(verdict "$base / $tool >= 15")"
        run_ratios large 15
        echo "- large, station_means within 4x of cat reading every station data file twice: $(ratio2 "$tool" "$cat")x, $(verdict "$tool / $cat <= 4")"
        run_ratios large 4 tool cat within
        echo "- large, peak RSS at most 8 MiB (8192 KiB): $trss KiB, $(verdict "$trss <= 8192")"
    fi
    if line=$(grep '^typical ' "$s"); then
        read -r _ _ _ tool base _ _ _ _ _ _ <<< "$line"
        echo "- typical, station_means at least 10x faster than the baseline: $(ratio "$base" "$tool")x, $(verdict "$base / $tool >= 10")"
        run_ratios typical 10
    fi
    # The system-call floor: the same files opened, read and closed, the same
    # bytes written, nothing parsed.
    local set limit
    for set in typical many; do
        case $set in typical) limit=1.4 ;; many) limit=1.1 ;; esac
        if line=$(grep "^$set " "$s"); then
            read -r _ _ _ tool _ _ _ _ _ _ _ floor <<< "$line"
            echo "- $set, station_means within ${limit}x of the system-call floor: $(ratio2 "$tool" "$floor")x, $(verdict "$tool / $floor <= $limit")"
            run_ratios "$set" "$limit" tool floor within
        fi
    done
    local lowest highest
    lowest=$(awk '{ print $10 }' "$s" | minimum)
    highest=$(awk '{ print $10 }' "$s" | maximum)
    # Flat means no growth with the data: the fixed buffers (two 64 KiB read
    # buffers, one 64 KiB write buffer) are touched only as far as a run uses
    # them, so a small set shows a little less; 512 KiB covers that, not growth.
    echo "- peak RSS flat across sets (smallest $lowest KiB, largest $highest KiB): $(verdict "$highest <= $lowest + 512")"
}

token_reader() {
    echo
    echo "## Token reader throughput (text in memory)"
    echo
    "$TOKENS" --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_out="$RESULTS/token_reader.json" --benchmark_out_format=json 2> /dev/null |
        awk '/_median/ { for (i = 1; i <= NF; i++) if ($i ~ /^bytes_per_second=/) { sub("bytes_per_second=", "", $i); printf "- %s: %s\n", $1, $i } }'
}

run() {
    need "$TOOL" "$BASELINE" "$RUN" "$TOKENS" "$FLOOR"
    mkdir -p "$RESULTS"
    rm -f "$RESULTS/summary.txt"
    LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
    for set in $SETS; do
        [[ -f $BENCH_DATA/$set/info.dat ]] || { echo "no data set $set in $BENCH_DATA: run '$0 generate' first" >&2; exit 2; }
        check_same_files "$set"
        whole_runs "$set"
    done
    { report; token_reader; } | tee "$RESULTS/report.md"
    echo
    echo "(written to $RESULTS/report.md)"
}

case ${1:-} in
    generate) generate ;;
    run) run ;;
    all) generate; run ;;
    *) echo "usage: $0 generate|run|all" >&2; exit 2 ;;
esac
