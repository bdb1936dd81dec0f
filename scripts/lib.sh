# Shared by the scripts: where the trees live, how a script checks its arguments and ends on a
# failing step, how the trees are configured and built, and how Wine is started for them.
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

# A command that fails where `set -e` ends the script is named with its place, also inside
# functions (-E), and the script ends with exit code 1 (2 means wrong usage). A command
# substitution stops at its first failing command, as the script does, and leaves the message
# to the command that used it.
set -E
shopt -s inherit_errexit
trap 'failed_command $? "${BASH_SOURCE[0]#"$ROOT/"}:$LINENO" "$BASH_COMMAND"' ERR
failed_command() {
  [ "$BASH_SUBSHELL" -gt 0 ] || echo "$SCRIPT: failed (exit code $1) at $2: $3" >&2
  exit 1
}

# fail MESSAGE: ends the script with the message on standard error and exit code 1.
fail() {
  echo "$SCRIPT: $*" >&2
  exit 1
}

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

# step NAME COMMAND...: runs one step (an external command); when it fails, the script ends
# naming it.
step() {
  local name="$1" status=0
  shift
  "$@" || status=$?
  [ "$status" -eq 0 ] || fail "$name failed (exit code $status)"
}

# quietly NAME COMMAND...: a step whose output matters only when it fails; then it is shown.
quietly() {
  local name="$1" log status=0
  shift
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    rm -f "$log"
    fail "$name failed (exit code $status)"
  fi
  rm -f "$log"
}

# shell_words ARG...: the arguments as one line of shell words, each quoted as needed.
shell_words() { printf '%q ' "$@"; }

# pairs TITLE OPTIONS...: a benchmark's comparison of a program with a peer, measured as
# interleaved pairs by scripts/bench_pairs.py (see there for OPTIONS); its figures go to standard
# output, and a failing run ends the script naming the comparison.
pairs() {
  local title="$1"
  shift
  step "$title" python3 "$ROOT/scripts/bench_pairs.py" --title "$title" "$@"
}

# configure_tree DIR CMAKE_ARGS...: makes DIR a Ninja build tree of this source folder, CMake's
# output shown only when it fails. A tree that CMake configured for another source folder (a
# copy of a checkout with its build folder) is configured anew: CMake would refuse its cache, and
# ninja would go on building the other folder's sources. Its cache and Ninja's files go, what
# else lies there (objects, the Wine prefix, a fuzz corpus, benchmark data) stays, and every
# object is built again since every command changed. A tree configured before is brought up to
# date by Ninja's own rule, which runs CMake only when a CMakeLists.txt changed.
configure_tree() {
  local dir="$1" name="${1#"$ROOT/"}" configured=""
  shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    configured=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$dir/CMakeCache.txt")
  fi
  if [ -n "$configured" ] && [ "$(realpath -m "$configured")" != "$(realpath "$ROOT")" ]; then
    echo "$SCRIPT: $name was configured for $configured; configuring it anew for $ROOT" >&2
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles" "$dir/build.ninja" "$dir/.ninja_log" \
      "$dir/.ninja_deps"
  fi
  if [ -f "$dir/build.ninja" ]; then
    quietly "configure of $name" cmake --build "$dir" --target build.ninja
  else
    quietly "configure of $name" cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  fi
}

configure_host() {
  configure_tree "$HOST_BUILD" -DCMAKE_BUILD_TYPE=Debug
}

configure_windows() {
  configure_tree "$WIN_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake"
}

# build_tree DIR [NINJA_ARGS...]: builds a configured tree, Ninja's progress shown.
build_tree() {
  local dir="$1"
  shift
  step "build of ${dir#"$ROOT/"}" cmake --build "$dir" -- "$@"
}

# build_targets DIR TARGET...: builds targets of a configured tree; the compiler's output shows
# only when the build fails.
build_targets() {
  local dir="$1"
  shift
  quietly "build of $* in ${dir#"$ROOT/"}" cmake --build "$dir" --target "$@"
}

# Windows need an X display. Without one, a virtual screen (Xvfb) is started; it must exist
# before Wine's first process, which otherwise settles on having no display for good.
start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n log
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] && continue
    log=$(mktemp)
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if [ ! -S "/tmp/.X11-unix/X$n" ]; then
      cat "$log" >&2
      rm -f "$log"
      fail "the virtual screen (Xvfb :$n) did not start"
    fi
    rm -f "$log"
    export DISPLAY=":$n"
    return 0
  done
  fail "no free X display number"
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
  wineserver -k 2>/dev/null || true  # none may run yet
  quietly "starting the wineserver" wineserver -p
  # Wine's background services inherit the output of whatever starts them first; started
  # here with their output in a file, they cannot hold a test runner's pipe open.
  quietly "wineboot (the Wine prefix)" wineboot -u </dev/null
}

stop_wineserver() {
  wineserver -k 2>/dev/null || true
  stop_display
}

# win PATH: the Linux path as Wine shows it (the Linux root is drive Z:).
win() { local p="$1"; echo "Z:${p//\//\\}"; }

# use_tree ROOT: points the program at the Claude folders of a tree made by make-demo-tree.
use_tree() {
  export MAPPENZUG_APPDIR; MAPPENZUG_APPDIR="$(win "$1/appdata/Claude")"
  export MAPPENZUG_CONFIGDIR; MAPPENZUG_CONFIGDIR="$(win "$1/home/.claude")"
  export MAPPENZUG_HOME; MAPPENZUG_HOME="$(win "$1/home")"
}

# run_cli ARG...: runs the command line, the program file named by $cli, under Wine.
run_cli() { "$ROOT/cmake/wine-exec" "$cli" "$@"; }

# show_home_as USER FOLDER: Wine shows FOLDER as C:\Users\USER (a link in the prefix), and the
# program takes it as its home, with the configuration folder in it.
show_home_as() {
  mkdir -p "$WINEPREFIX/drive_c/users"
  ln -sfn "$2" "$WINEPREFIX/drive_c/users/$1"
  export MAPPENZUG_HOME="C:\\Users\\$1"
  export MAPPENZUG_CONFIGDIR="C:\\Users\\$1\\.claude"
}

# Writes the demo tree (scripts/make-demo-tree) to build/demo and points the program at it.
# Its sessions work below C:\Users\demo, which is where the tree's home is shown, so that the
# home and the working folders agree and no folder of this machine shows in the window.
use_demo_tree() {
  local demo="$ROOT/build/demo"
  quietly "writing the demo tree" python3 "$ROOT/scripts/make-demo-tree" "$demo"
  export MAPPENZUG_APPDIR; MAPPENZUG_APPDIR="$(win "$demo/appdata/Claude")"
  show_home_as demo "$demo/home"
}
