#!/usr/bin/env bash
# Runs of station_means stopped at random instants, and runs two at a time in
# one folder: after each, every result file must hold exactly the bytes of
# one whole run, never a torn mixture. Not a timing: nothing here is checked
# by the test suite, which keeps a short form of the same stops.
#
#   bench/kill_test.sh kill   [RUNS]   SIGKILL at random instants (1000)
#   bench/kill_test.sh int    [RUNS]   SIGINT likewise: no temporary file left,
#                                      the run dead of the signal (1000)
#   bench/kill_test.sh two    [RUNS]   two runs at once in one folder (200)
#
# TOOL       the executable ($BUILD_DIR/station_means, BUILD_DIR=/tmp/build-bench)
# SOURCE     the data set to copy (/tmp/station_means_bench/large)
# WORK       scratch folder, removed and made anew (/tmp/station_means_kill)
#
# Every run uses --table. Runs alternate between two periods, so that the old
# and the new result files differ; the bytes of both are found first by whole
# runs. Prints one line of counts at the end; exits 1 when any file was torn.
set -euo pipefail

MODE=${1:?kill, int or two}
RUNS=${2:-}
BUILD_DIR=${BUILD_DIR:-/tmp/build-bench}
TOOL=${TOOL:-$BUILD_DIR/station_means}
SOURCE=${SOURCE:-/tmp/station_means_bench/large}
WORK=${WORK:-/tmp/station_means_kill}
RESULTS=(info_out.dat m_out.csv m_out.dat)

[[ -x $TOOL ]] || { echo "no executable $TOOL" >&2; exit 2; }
[[ -f $SOURCE/info.dat ]] || { echo "no data set in $SOURCE" >&2; exit 2; }

rm -rf "$WORK"
mkdir -p "$WORK"
cp -r "$SOURCE" "$WORK/data"
cd "$WORK/data"

# The two periods: the set's own, and the same moved back by a tenth of it.
read -r first last carried _ < info.dat
shift_by=$(( (last - first) / 10 + 1 ))
printf '%s %s %s\r\n' "$first" "$last" "$carried" > "$WORK/info.a"
printf '%s %s %s\r\n' "$((first - shift_by))" "$((last - shift_by))" "$carried" > "$WORK/info.b"

sums() { md5sum "${RESULTS[@]}" 2>/dev/null | awk '{ print $1 }' | paste -sd' '; }
declare -A whole  # md5 of a result file's bytes -> the period it is from
for period in a b; do
    cp "$WORK/info.$period" info.dat
    start=$(date +%s.%N)
    "$TOOL" --table > /dev/null 2>&1
    took=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
    for name in "${RESULTS[@]}"; do whole[$(md5sum < "$name" | awk '{ print $1 }')]=$period; done
done
# A whole run, so the stops fall before, inside and after it.
span=$(awk -v t="$took" 'BEGIN { print t * 1.2 }')
echo "one run takes ${took}s; stops fall at random within ${span}s" >&2

temporaries() { find . -maxdepth 1 -name '*.station_means-temporary-*' | wc -l; }

torn=0 left=0 wrong_status=0 mixed=0 runs=0
check_files() {
    local name sum periods=""
    for name in "${RESULTS[@]}"; do
        sum=$(md5sum < "$name" | awk '{ print $1 }')
        if [[ -z ${whole[$sum]:-} ]]; then
            torn=$((torn + 1))
            echo "torn: $name after run $runs" >&2
            cp "$name" "$WORK/torn.$runs.$name"
        else
            periods+=${whole[$sum]}
        fi
    done
    # A stop between two renames leaves some results of each period: a whole
    # run then puts the folder back to one period before the next stop.
    if [[ ${#periods} == 3 && $periods != aaa && $periods != bbb ]]; then
        mixed=$((mixed + 1))
        [[ $MODE == two ]] || "$TOOL" --table > /dev/null 2>&1
    fi
}

case $MODE in
kill | int)
    RUNS=${RUNS:-1000}
    signal=KILL
    [[ $MODE == int ]] && signal=INT
    period=b
    for ((runs = 1; runs <= RUNS; ++runs)); do
        period=$([[ $period == a ]] && echo b || echo a)
        cp "$WORK/info.$period" info.dat
        delay=$(awk -v s="$span" -v r="$RANDOM$RANDOM" 'BEGIN { srand(r); printf "%.4f", rand() * s }')
        "$TOOL" --table > /dev/null 2>&1 &
        pid=$!
        sleep "$delay"
        kill -s "$signal" "$pid" 2>/dev/null || true
        status=0
        wait "$pid" 2> /dev/null || status=$?
        check_files
        count=$(temporaries)
        if [[ $MODE == int ]]; then
            # Dead of SIGINT (130 here), or it had ended already.
            [[ $status == 130 || $status == 0 ]] || { wrong_status=$((wrong_status + 1)); echo "status $status after run $runs" >&2; }
            left=$((left + count))
        else
            left=$((left + count))
        fi
        find . -maxdepth 1 -name '*.station_means-temporary-*' -delete
    done
    runs=$((runs - 1))
    echo "$MODE: $runs runs, $torn torn files, $mixed stops between two renames, $left temporary files left, $wrong_status wrong statuses"
    ;;
two)
    RUNS=${RUNS:-200}
    for ((runs = 1; runs <= RUNS; ++runs)); do
        # The first run reads period a; period b is put in place for the
        # second at once, whichever run then reads it first.
        cp "$WORK/info.a" info.dat
        cp "$WORK/info.b" "$WORK/info.next"
        "$TOOL" --table > /dev/null 2>&1 &
        first_pid=$!
        mv "$WORK/info.next" info.dat
        "$TOOL" --table > /dev/null 2>&1 &
        second_pid=$!
        wait "$first_pid" || wrong_status=$((wrong_status + 1))
        wait "$second_pid" || wrong_status=$((wrong_status + 1))
        check_files
        left=$((left + $(temporaries)))
    done
    runs=$((runs - 1))
    echo "two: $runs pairs of runs, $torn torn files, $mixed pairs whose result files came from both runs, $left temporary files left, $wrong_status failed runs"
    ;;
*)
    echo "unknown mode $MODE" >&2
    exit 2
    ;;
esac
[[ $torn == 0 ]]
