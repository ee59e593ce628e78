#!/usr/bin/env bash
# The one entry script: installs what the project needs, builds, then runs the demo or the tests.
#
#   ./build.sh demo    build the programs, libraries and pickers alone (no tests), stage an
#                      install inside build/demo, start Shapeshow on $DISPLAY
#   ./build.sh test    build and pass every test: plain build, sanitizer build, short fuzz runs
#   ./build.sh bench   build and run the benchmarks (figures, not pass or fail)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$top"
mode=${1:-}
jobs=$(nproc)
fuzz_seconds=${VELMOOR_FUZZ_SECONDS:-60}

# What the programs need to build and run, and Xvfb for the demo without a display.
packages=(
    build-essential cmake ninja-build pkg-config
    libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-xfixes0-dev libxcb-shape0-dev
    libxcb-xkb-dev libxcb-xtest0-dev libxcb-render0-dev libxcb-damage0-dev libxcb-composite0-dev
    libxcb-cursor-dev libxkbcommon-x11-dev libcairo2-dev libfontconfig-dev libfreetype-dev
    libharfbuzz-dev libfribidi-dev fonts-dejavu-core xvfb xauth
)
# What the tests, fuzz targets and benchmarks need besides: the GTK 3 and Qt 5 programs the
# tests build (tests/peers) and the GTK 3 chooser picker_bench measures come from the -dev
# packages.
test_packages=(
    clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev libbenchmark-dev
    openbox zenity xdotool xcompmgr libgtk-3-dev qtbase5-dev fonts-lohit-deva xsettingsd
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

configure() { # dir, extra cmake arguments...
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" -G Ninja -DVELMOOR_WERROR=ON "$@" >/dev/null
}

build_release() {
    configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOOR_TESTS=ON -DVELMOOR_BENCH=ON
    cmake --build build/release -j "$jobs"
}

run_tests() { # dir
    (cd "$1" && ctest -j "$jobs" --output-on-failure --timeout 300)
}

# Every C++ source as the repository's .clang-format lays it out; a file that is not fails the
# test before anything is built (clang-format -i FILE puts it right).
check_format() {
    local files=()
    if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git -C "$top" ls-files '*.cpp' '*.h' '*.c')
    else
        mapfile -t files < <(cd "$top" && find . -path ./build -prune -o \
            \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
    fi
    clang-format --dry-run -Werror "${files[@]}"
}

run_fuzzers() {
    CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMOOR_FUZZ=ON -DVELMOOR_TESTS=OFF -DVELMOOR_BENCH=OFF
    [ -f build/fuzz/fuzzers.txt ] || { echo "no fuzz targets yet"; return 0; }
    cmake --build build/fuzz -j "$jobs" --target fuzzers
    local pids=() name corpus
    while read -r name; do
        [ -n "$name" ] || continue
        corpus=build/fuzz/corpus/$name
        mkdir -p "$corpus"
        [ -d "tests/fuzz/seeds/$name" ] && cp -n tests/fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null
        echo "fuzzing $name for ${fuzz_seconds}s"
        build/fuzz/$(find build/fuzz -name "$name" -type f -executable -printf '%P\n' | head -n1) \
            -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" \
            >"build/fuzz/$name.log" 2>&1 &
        pids+=("$!:$name")
    done <build/fuzz/fuzzers.txt
    local failed=0 entry
    for entry in "${pids[@]}"; do
        if ! wait "${entry%%:*}"; then
            echo "fuzz target ${entry#*:} found a fault:"
            tail -n 60 "build/fuzz/${entry#*:}.log"
            failed=1
        fi
    done
    return $failed
}

case "$mode" in
test)
    packages+=("${test_packages[@]}")
    install_packages
    check_format
    build_release
    run_tests build/release
    configure build/asan -DCMAKE_BUILD_TYPE=Debug -DVELMOOR_SANITIZE=ON -DVELMOOR_BENCH=OFF \
        -DVELMOOR_SHARED_INTERNALS=ON
    cmake --build build/asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_tests build/asan
    run_fuzzers
    echo "All tests passed."
    ;;
demo)
    install_packages
    # Programs, libraries and pickers only: none of the tests, benchmarks or their helpers.
    configure build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOOR_TESTS=OFF \
        -DVELMOOR_BENCH=OFF -DVELMOOR_FUZZ=OFF
    cmake --build build/demo -j "$jobs"
    stage=$top/build/demo/stage
    cmake --install build/demo --prefix "$stage" >/dev/null
    if [ ! -x "$stage/bin/Shapeshow" ]; then
        echo "The demo program (Shapeshow) is not built yet; the platform layer is. Nothing to show."
        exit 0
    fi
    if [ -z "${DISPLAY:-}" ]; then
        echo "No X display (DISPLAY is unset). Run the demo under a virtual X server:"
        echo "    xvfb-run -a -s '-screen 0 1280x800x24' ./build.sh demo"
        exit 1
    fi
    exec "$stage/bin/Shapeshow"
    ;;
bench)
    packages+=("${test_packages[@]}")
    install_packages
    build_release
    for b in build/release/tests/bench/*_bench; do
        [ -x "$b" ] && "$b"
    done
    ;;
*)
    echo "usage: ./build.sh demo | test | bench" >&2
    exit 2
    ;;
esac
