#!/usr/bin/env bash
# Builds the whole workspace with a sanitizer in folders of its own (build-KIND/, install-KIND/,
# log-KIND/) and runs every test; the last line is "N passed, M failed", as for scripts/test.sh.
# Usage: scripts/sanitize.sh asan|tsan
#   asan: AddressSanitizer with UndefinedBehaviorSanitizer (and LeakSanitizer)
#   tsan: ThreadSanitizer
# The tsan run also checks that its suppression file leaves our own races reported
# (scripts/check_tsan_suppressions.sh), counted as one test.
# MAKEFLAGS (default -j4) and SANITIZE_WORKERS (colcon's parallel workers, default 2) set the load.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
scripts_dir="$PWD/scripts"

kind="${1:-}"
# Checks run outside colcon, counted like tests.
script_checks=()
# Linked into every executable after the sanitizer's own flags.
exe_link_extra=""
case "$kind" in
  asan)
    sanitize_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    # Eigen turns its aligned allocator on by itself when it sees __SANITIZE_ADDRESS__, while
    # Debian's PCL was built with plain malloc: an Eigen-aligned object made on one side and freed
    # on the other corrupts the heap. Keep Eigen's glibc choice so both sides agree.
    sanitize_flags+=" -DEIGEN_MALLOC_ALREADY_ALIGNED=1"
    # Debian's PCL allocates point clouds inside its uninstrumented feature estimators (e.g.
    # MomentOfInertiaEstimation::compute) through Eigen's aligned new, which is plain malloc there;
    # the shared_ptr instantiated in our code frees them with operator delete. Harmless with glibc
    # and not ours to change, but ASan would stop at the first one.
    export ASAN_OPTIONS="alloc_dealloc_mismatch=0:detect_stack_use_after_return=1:strict_init_order=1"
    # A UB finding fails the test that triggers it, with the stack that led there.
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  tsan)
    sanitize_flags="-fsanitize=thread"
    # Races inside uninstrumented libraries (see the file for each reason).
    export TSAN_OPTIONS="suppressions=$scripts_dir/tsan.supp:second_deadlock_stack=1:print_suppressions=0"
    # The file must still leave a race of ours reported where it passes through OpenCV.
    script_checks=("./scripts/check_tsan_suppressions.sh build-tsan")
    # OpenCV's loops on the calling thread, not on TBB's workers (see the file for why).
    exe_link_extra=" $PWD/build-tsan/tsan_opencv_serial.o -lopencv_core"
    ;;
  *)
    echo "usage: $0 asan|tsan" >&2
    exit 2
    ;;
esac
# Readable stacks at a cost tests still bear.
sanitize_flags+=" -fno-omit-frame-pointer -O1 -g"

./scripts/install_deps.sh || { echo "0 passed, 1 failed"; exit 1; }

if [ "$kind" = tsan ]; then
  mkdir -p build-tsan || exit 1
  # shellcheck disable=SC2046,SC2086  # several flags each
  if ! c++ -std=c++17 -Wall -Wextra -Werror $sanitize_flags $(pkg-config --cflags opencv4) \
    -c scripts/tsan_opencv_serial.cpp -o build-tsan/tsan_opencv_serial.o; then
    echo "build failed"
    echo "0 passed, 1 failed"
    exit 1
  fi
fi

script_checks_passed=0
script_checks_failed=0
for check in "${script_checks[@]}"; do
  if $check; then
    script_checks_passed=$((script_checks_passed + 1))
  else
    script_checks_failed=$((script_checks_failed + 1))
  fi
done

export MAKEFLAGS="${MAKEFLAGS:--j4}"
unset ROS_DISTRO
colcon_args=(--base-paths src platform)
folders=(--build-base "build-$kind" --install-base "install-$kind")
workers="${SANITIZE_WORKERS:-2}"

if ! colcon --log-base "log-$kind" build "${colcon_args[@]}" "${folders[@]}" \
  --parallel-workers "$workers" --event-handlers console_direct- console_cohesion+ \
  --cmake-args -DPython3_EXECUTABLE=/usr/bin/python3 -DCMAKE_BUILD_TYPE=None \
  "-DCMAKE_C_FLAGS=$sanitize_flags" "-DCMAKE_CXX_FLAGS=$sanitize_flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitize_flags$exe_link_extra" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$sanitize_flags"; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

colcon --log-base "log-$kind" test "${colcon_args[@]}" "${folders[@]}" \
  --parallel-workers "$workers" --event-handlers console_direct- console_cohesion+ \
  --return-code-on-test-failure
test_status=$?

exec ./scripts/test_summary.sh "build-$kind" "$test_status" "$script_checks_passed" \
  "$script_checks_failed"
