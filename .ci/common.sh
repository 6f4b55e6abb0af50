# Shared by the CI scripts beside this file (sourced, not run).

# The Debian packages each CI script needs; .ci/run installs them all in one
# call, and each script alone installs its own.
ci_packages_run=(cmake make g++ libgtest-dev)
ci_packages_sanitize=(cmake make g++ libgtest-dev clang-14 libclang-rt-14-dev)
ci_packages_fuzz=(cmake make clang-14 libclang-rt-14-dev libfuzzer-14-dev)
# googletest: the sources that the cross builds compile GoogleTest from.
# wine64 alone runs 64-bit Windows programs: no i386 architecture, no wine32.
# Without its preloader, about one start in a thousand fails ("failed to map
# the shared user data") when the address space layout puts a library where
# Windows' fixed addresses belong; the suite starts wine thousands of times.
ci_packages_cross=(cmake make g++ libgtest-dev googletest
  g++-aarch64-linux-gnu g++-i686-linux-gnu g++-arm-linux-gnueabi g++-arm-linux-gnueabihf
  g++-mips64el-linux-gnuabi64 g++-powerpc64le-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu
  qemu-user
  g++-mingw-w64-x86-64-posix wine wine64 wine64-preloader)
# groff-base renders the man page as text for the zip; the MinGW compiler
# brings the objdump that reads the import table.
ci_packages_package=(cmake make g++ lintian groff-base
  g++-mingw-w64-x86-64-posix wine wine64 wine64-preloader)

# Installs the Debian packages a fresh machine lacks, and only those.
install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# Builds and suites side by side: about three cores each, and never fewer
# than two at a time where there are two cores, so that one's single-threaded
# steps (configuring, linking, the last tests of a suite) leave no core idle.
# Each is given twice its share of jobs: the last one still running, or one
# beside a single-threaded step, then has every core.
ci_cores=$(nproc 2>/dev/null || echo 2)
if [ "$ci_cores" -ge 6 ]; then
  pool_slots=$((ci_cores / 3))
elif [ "$ci_cores" -ge 2 ]; then
  pool_slots=2
else
  pool_slots=1
fi
pool_jobs=$((2 * ci_cores / pool_slots))

# pool_add NAME COMMAND...: runs COMMAND in the background once a slot is
# free, its output in $pool_logs/NAME.log; says how long it took.
# pool_wait: waits for them all and shows the log of each that failed.
pool_logs=${pool_logs:-build-ci-logs}
pool_names=()
pool_add() {
  local name=$1
  shift
  mkdir -p "$pool_logs"
  while [ "$(jobs -rp | wc -l)" -ge "$pool_slots" ]; do wait -n || true; done
  pool_names+=("$name")
  rm -f "$pool_logs/$name.status"
  (
    start=$SECONDS
    status=0
    ("$@") >"$pool_logs/$name.log" 2>&1 || status=$?
    echo "$status" >"$pool_logs/$name.status"
    echo "== $name: $((SECONDS - start)) s, exit status $status"
  ) &
}
pool_wait() {
  local name failed=()
  wait
  for name in "${pool_names[@]}"; do
    if [ "$(cat "$pool_logs/$name.status" 2>/dev/null)" != 0 ]; then
      failed+=("$name")
      echo "-- $name, the end of $pool_logs/$name.log:"
      tail -n 100 "$pool_logs/$name.log"
    fi
  done
  pool_names=()
  if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    return 1
  fi
}
