# Sourced by scripts/sanitize and scripts/soak, from the project folder: installs
# what is missing, configures the ASan and UBSan build in $build (build-asan/, or
# $SANITIZE_BUILD_DIR), sets $asan to the ASan options both use and exports the
# UBSan ones. Each script builds its own targets and adds its own ASan options.
scripts/deps
build="${SANITIZE_BUILD_DIR:-build-asan}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNAKEDASH_SANITIZE=ON -DSNAKEDASH_WERROR=ON \
    -DSNAKEDASH_BENCH=OFF >/dev/null
asan="abort_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
