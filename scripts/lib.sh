# Shared by the scripts: where the trees live and how Wine is started for them.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Shared data and tools lie beside the project, as in CI.
SHARED="$(cd "$ROOT/../shared" 2>/dev/null && pwd || echo "$ROOT/../shared")"
HOST_BUILD="$ROOT/build/host"
WIN_BUILD="$ROOT/build/windows"
export WINEPREFIX="$WIN_BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

configure_host() {
  [ -f "$HOST_BUILD/build.ninja" ] ||
    cmake -S "$ROOT" -B "$HOST_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
}

configure_windows() {
  [ -f "$WIN_BUILD/build.ninja" ] ||
    cmake -S "$ROOT" -B "$WIN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" >/dev/null
}

# Creates the prefix once (about 10 s) and keeps one wineserver for everything that follows.
start_wineserver() {
  mkdir -p "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -p >/dev/null 2>&1
  # Wine's background services inherit the output of whatever starts them first; started
  # here with no output attached, they cannot hold a test runner's pipe open.
  wineboot -u </dev/null >/dev/null 2>&1 || true
}

stop_wineserver() {
  wineserver -k 2>/dev/null || true
}
