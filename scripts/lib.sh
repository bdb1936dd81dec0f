# Shared by the scripts: where the trees live, how a script checks its arguments, and how Wine
# is started for them.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Shared data and tools lie beside the project, as in CI.
SHARED="$(cd "$ROOT/../shared" 2>/dev/null && pwd || echo "$ROOT/../shared")"
HOST_BUILD="$ROOT/build/host"
WIN_BUILD="$ROOT/build/windows"
export WINEPREFIX="$WIN_BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Messages name the script that the user started (a benchmark runs inside scripts/bench).
SCRIPT="scripts/${0##*/}"

# usage_error USAGE PROBLEM: wrong usage; ends the script with exit code 2.
usage_error() {
  echo "$SCRIPT: $2" >&2
  echo "$1" >&2
  exit 2
}

# check_counts USAGE MAX ARG...: wrong usage unless there are at most MAX arguments and each is
# a whole number above zero (rounds, sessions, seconds).
check_counts() {
  local usage="$1" max="$2" arg
  shift 2
  [ $# -le "$max" ] || usage_error "$usage" "too many arguments: $*"
  for arg in "$@"; do
    [[ "$arg" =~ ^[1-9][0-9]*$ ]] || usage_error "$usage" "not a whole number above zero: $arg"
  done
}

# check_word USAGE WHAT WORD CHOICE...: wrong usage unless WORD is one of the choices.
check_word() {
  local usage="$1" what="$2" word="$3" choice
  shift 3
  for choice in "$@"; do
    [ "$word" = "$choice" ] && return 0
  done
  usage_error "$usage" "unknown $what: $word"
}

configure_host() {
  [ -f "$HOST_BUILD/build.ninja" ] ||
    cmake -S "$ROOT" -B "$HOST_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
}

configure_windows() {
  [ -f "$WIN_BUILD/build.ninja" ] ||
    cmake -S "$ROOT" -B "$WIN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" >/dev/null
}

# Windows need an X display. Without one, a virtual screen (Xvfb) is started; it must exist
# before Wine's first process, which otherwise settles on having no display for good.
start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    export DISPLAY=":$n"
    return 0
  done
  echo "no free X display number" >&2
  return 1
}

stop_display() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    unset XVFB_PID DISPLAY
  fi
}

# Creates the prefix once (about 10 s) and keeps one wineserver for everything that follows.
start_wineserver() {
  start_display
  mkdir -p "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -p >/dev/null 2>&1
  # Wine's background services inherit the output of whatever starts them first; started
  # here with no output attached, they cannot hold a test runner's pipe open.
  wineboot -u </dev/null >/dev/null 2>&1 || true
}

stop_wineserver() {
  wineserver -k 2>/dev/null || true
  stop_display
}

# Writes the demo tree (scripts/make-demo-tree) to build/demo and points the program at it.
use_demo_tree() {
  local demo="$ROOT/build/demo"
  python3 "$ROOT/scripts/make-demo-tree" "$demo" >/dev/null
  # Wine shows the Linux root as drive Z:.
  local win_demo="Z:${demo//\//\\}"
  export MAPPENZUG_APPDIR="$win_demo\\appdata\\Claude"
  export MAPPENZUG_HOME="$win_demo\\home"
  export MAPPENZUG_CONFIGDIR="$win_demo\\home\\.claude"
}
