#!/usr/bin/env bash
# Checks that scripts/tsan.supp hides no race of ours that passes through OpenCV: a planted race
# (scripts/tsan_planted_race.cpp, built here with ThreadSanitizer) between our plain stores and
# cv::Mat::copyTo, and one against cv::Mat::setTo, must each be reported under the file, and the
# same copy without the race must run clean under it. No entry may name OpenCV's or TBB's libraries
# as a whole either: our images pass through all of them.
# Usage: scripts/check_tsan_suppressions.sh BUILD_FOLDER [SUPPRESSIONS_FILE]
# SUPPRESSIONS_FILE (default scripts/tsan.supp) lets a candidate file be tried before it lands.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

build_folder="$1"
suppressions_name="${2:-scripts/tsan.supp}"
suppressions=$(realpath "$suppressions_name") || exit 1
program="$build_folder/tsan_planted_race"
mkdir -p "$build_folder" || exit 1
# shellcheck disable=SC2046  # pkg-config prints several flags
if ! c++ -std=c++17 -Wall -Wextra -Werror -fsanitize=thread -fno-omit-frame-pointer -O1 -g \
  scripts/tsan_planted_race.cpp -o "$program" $(pkg-config --cflags opencv4) -lopencv_core \
  -pthread; then
  echo "suppression check: the planted race did not build"
  exit 1
fi

# mode, OpenCV frame that must be in the report ("" for a run that must stay clean)
cases=(
  "copy|cv::Mat::copyTo"
  "fill|cv::Mat::setTo"
  "ordered|"
)
bad=0
whole_libraries=$(grep -nE '^[a-z_]+:.*lib(opencv|tbb)' "$suppressions")
if [ -n "$whole_libraries" ]; then
  echo "suppression check: $suppressions_name names a library our images pass through:"
  echo "$whole_libraries"
  bad=1
fi
for entry in "${cases[@]}"; do
  mode="${entry%%|*}"
  frame="${entry#*|}"
  # Only the options set here: none inherited from the caller, the file under test by its path,
  # and the first report ends the run with TSan's status 66.
  output=$(env TSAN_OPTIONS="suppressions=$suppressions:halt_on_error=1:exitcode=66" \
    "$program" "$mode" 2>&1)
  status=$?
  if [ -n "$frame" ]; then
    if [ "$status" -ne 66 ] || ! grep -q "WARNING: ThreadSanitizer: data race" <<<"$output" ||
      ! grep -q "WriteWithPlainStores" <<<"$output" || ! grep -qF "$frame" <<<"$output"; then
      echo "suppression check: $suppressions_name hides our race against $frame (exit status $status):"
      echo "$output"
      bad=1
    fi
  elif [ "$status" -ne 0 ] || grep -q "ThreadSanitizer" <<<"$output"; then
    echo "suppression check: the race-free copy did not run clean (exit status $status):"
    echo "$output"
    bad=1
  fi
done
if [ "$bad" -ne 0 ]; then
  exit 1
fi
echo "suppression check: $suppressions_name leaves our planted races against copyTo and setTo reported"
