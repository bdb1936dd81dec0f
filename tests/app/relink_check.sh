#!/usr/bin/env bash
# mappenzug-cli relink on the demo tree, with a session beside the moved folder (Dokumente2 is
# not below Dokumente) and project memory on both keys: the tree afterwards equals what an
# export of the moved sessions and an import with the rule OLD → NEW give, minus the old copies,
# which are only in the backup; the result names the memory merged, kept and left at the old
# key; list shows the new folders and the transcripts under the new keys (not the demo tree's
# second copy in another project folder); a second run and the refusals write nothing; while
# Claude runs it refuses with exit code 3. Relative folders become full paths.
# Usage: relink_check.sh MAPPENZUG_CLI_EXE SOURCE_DIR SLEEPER_EXE
set -euo pipefail
cli="$1"
root="$2"
sleeper="$3"
work="$(mktemp -d)"
sleeper_pid=""
trap '[ -n "$sleeper_pid" ] && kill "$sleeper_pid" 2>/dev/null; rm -rf "$work"' EXIT
# The shared helpers (win, use_tree, run_cli); the prefix stays the one ctest gave, and the
# refusals below are checked by their exit codes, not ended by the scripts' failure trap.
prefix="$WINEPREFIX"
# shellcheck source=../../scripts/lib.sh
. "$root/scripts/lib.sh"
export WINEPREFIX="$prefix"
trap - ERR
fail() { echo "FEHLER: $*" >&2; exit 1; }
from='C:\Users\demo\Dokumente'
to='D:\Archiv\Dokumente'

python3 "$root/scripts/make-demo-tree" "$work/a" >/dev/null
python3 - "$work/a" <<'EOF'
import json, os, sys
tree = sys.argv[1]
projects = os.path.join(tree, "home", ".claude", "projects")
sessions = os.path.join(tree, "appdata", "Claude", "claude-code-sessions")
# A session beside the moved folder, which must stay.
account = None
for folder, _, files in os.walk(sessions):
    for name in files:
        if not (name.startswith("local_") and name.endswith(".json")):
            continue
        try:
            meta = json.load(open(os.path.join(folder, name), encoding="utf-8"))
        except ValueError:
            continue  # a damaged metadata file of the demo tree
        if meta.get("cwd", "").startswith("C:\\Users\\demo\\Dokumente\\Berichte"):
            account = folder
meta = {"sessionId": "local_daneben", "cliSessionId": "daneben-1", "title": "Daneben",
        "cwd": "C:\\Users\\demo\\Dokumente2\\Notizen", "lastActivityAt": 1759000000000}
json.dump(meta, open(os.path.join(account, "local_daneben.json"), "w", encoding="utf-8"))
key = os.path.join(projects, "C--Users-demo-Dokumente2-Notizen")
os.makedirs(key)
open(os.path.join(key, "daneben-1.jsonl"), "w").write(
    '{"cwd":"C:\\\\Users\\\\demo\\\\Dokumente2\\\\Notizen","type":"user"}\n')
# Memory on the old key and on the new one: the merge keeps what the new one has.
for k, files in (("C--Users-demo-Dokumente-Berichte-2025", {"MEMORY.md": "alt\n", "nur-alt.md": "a\n"}),
                 ("D--Archiv-Dokumente-Berichte-2025", {"MEMORY.md": "neu\n"})):
    os.makedirs(os.path.join(projects, k, "memory"), exist_ok=True)
    for name, text in files.items():
        open(os.path.join(projects, k, "memory", name), "w").write(text)
EOF
cp -a "$work/a" "$work/before"
cp -a "$work/a" "$work/b"

# What must not change anything: a dry run, and every refusal.
use_tree "$work/a"
run_cli relink --from "$from" --to "$to" --dry-run --json >"$work/plan.json"
expect_refusal() {
  local code="$1" message="$2"
  shift 2
  set +e
  run_cli relink "$@" >"$work/out.txt" 2>"$work/err.txt"
  local got=$?
  set -e
  [ "$got" = "$code" ] || fail "relink $* ended with $got, not $code: $(cat "$work/err.txt")"
  grep -qF -- "$message" "$work/err.txt" || fail "relink $*: $(cat "$work/err.txt")"
}
expect_refusal 1 "Alter und neuer Ordner sind derselbe Ordner" --from "$from" --to 'c:\users\demo\dokumente\'
mkdir -p "$work/cwd/neu"
( cd "$work/cwd/neu" && expect_refusal 1 "Alter und neuer Ordner sind derselbe Ordner" \
    --from "$(win "$work/cwd/neu")" --to . )
expect_refusal 1 "Kein Konto-Ordner „nicht/da“ in " --from "$from" --to "$to" --account nicht/da
expect_refusal 1 "liegt im alten Ordner" --from "$from" --to "$from\\Archiv"
expect_refusal 1 "Keine Sitzung arbeitet in C:\\Users\\demo\\Dokumente\\Berichte 2025\\alt" \
  --from "$from\\Berichte 2025\\alt" --to "$to"
expect_refusal 2 "--from und --to" --from "$from"
# Claude's desktop application, stood in for by a sleeping program named claude.exe.
mkdir -p "$work/Claude"
cp "$sleeper" "$work/Claude/claude.exe"
"$root/cmake/wine-exec" "$work/Claude/claude.exe" </dev/null >/dev/null 2>&1 &
sleeper_pid=$!
sleep 2
expect_refusal 3 "Claude läuft noch" --from "$from" --to "$to"
kill "$sleeper_pid" 2>/dev/null || true
pkill -f "$work/Claude/claude.exe" 2>/dev/null || true
sleeper_pid=""
diff -r "$work/before" "$work/a" >/dev/null || fail "a dry run or a refusal changed the tree"

# A relative NEW, and a drive without a folder, become full paths (they used to be written as
# typed).
run_cli relink --from "$from" --to 'D:' --dry-run --json >"$work/drive.json"
cp -a "$work/before" "$work/c"
use_tree "$work/c"
( cd "$work/cwd" && run_cli relink --from "$from" --to neu --ignore-running >"$work/relative.txt" \
    2>/dev/null )
run_cli list --json --archived >"$work/relative.json"
use_tree "$work/a"
python3 - "$work" "$(win "$work/cwd/neu")" <<'EOF'
import json, os, sys
work, neu = sys.argv[1:]
problems = []
drive = json.load(open(os.path.join(work, "drive.json")))
if drive["to"] != "D:\\" or not all(s["newCwd"].startswith("D:\\Berichte 2025") for s in drive["sessions"]):
    problems.append("--to D: planned %s" % ([drive["to"]] + [s["newCwd"] for s in drive["sessions"]]))
moved = [s["cwd"] for s in json.load(open(os.path.join(work, "relative.json")))
         if s["cwd"].startswith(neu + "\\")]
if len(moved) < 2:
    problems.append("--to neu: no session works below %s" % neu)
text = open(os.path.join(work, "relative.txt"), encoding="utf-8").read()
for line in ("umgehängt: C:\\Users\\demo\\Dokumente → " + neu,
             "Memory: 2 Dateien neu, 0 vorhandene belassen.",
             "Altes Memory bleibt erhalten: "):
    if line not in text:
        problems.append("--to neu: no line %r in %r" % (line, text))
for p in problems:
    print("FEHLER: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF

# The relink itself, and the same by export and import on the copy.
run_cli relink --from "$from" --to "$to" --ignore-running --json >"$work/result.json" 2>/dev/null
use_tree "$work/b"
python3 - "$work/plan.json" >"$work/ids" <<'EOF'
import json, sys
print("\n".join(s["sessionId"] for s in json.load(open(sys.argv[1]))["sessions"]))
EOF
id_args=()
while read -r id; do id_args+=(--id "$id"); done <"$work/ids"
account=$(run_cli list --json --archived | python3 -c "
import json, sys
ids = set(open('$work/ids').read().split())
print(next(s['account'] for s in json.load(sys.stdin) if s['sessionId'] in ids))")
run_cli export -o "$(win "$work/paket.zip")" "${id_args[@]}" --no-history >/dev/null 2>&1
run_cli import "$(win "$work/paket.zip")" --no-default-rule --rule "$from" "$to" --overwrite \
  --no-history --account "$account" "${id_args[@]}" --ignore-running >/dev/null 2>&1
use_tree "$work/a"
run_cli list --json --archived >"$work/list.json"
set +e
run_cli relink --from "$from" --to "$to" --ignore-running >/dev/null 2>"$work/again.txt"
again=$?
set -e
[ "$again" = 1 ] || fail "a second relink ended with $again"

python3 - "$work" <<'EOF'
import json, os, sys
work = sys.argv[1]
def read(root):
    tree = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            tree[rel] = open(path, "rb").read()
    return tree
BACKUPS = "home/.claude/backups/"
before, a, b = (read(os.path.join(work, n)) for n in ("before", "a", "b"))
plan = json.load(open(os.path.join(work, "plan.json")))
result = json.load(open(os.path.join(work, "result.json")))
problems = []
moved = {}  # old copies: relative path below the tree
for s in plan["sessions"]:
    for old, new in zip(s["oldKeys"], s["newKeys"]):
        if old == new:
            continue
        for path in before:
            prefix = "home/.claude/projects/%s/" % old
            if path.startswith(prefix) and "/memory/" not in path:
                rest = path[len(prefix):]
                moved[path] = rest
# The transcripts of the moved sessions lie under the new keys, nothing is left under the old.
expected = {p: v for p, v in b.items() if not p.startswith(BACKUPS) and p not in moved}
actual = {p: v for p, v in a.items() if not p.startswith(BACKUPS)}
for path in sorted(set(expected) | set(actual)):
    if expected.get(path) != actual.get(path):
        problems.append("%s: %s" % (path, "missing" if path not in actual else
                                    "left behind" if path not in expected else "differs"))
# The old copies are only in the backup, as they were.
backup = result["backupDir"]
if not backup:
    problems.append("no backup folder")
else:
    run = backup.replace("\\", "/").rstrip("/").split("/")[-1]
    for path in moved:
        if path in actual:
            problems.append("%s is still there" % path)
        copy = BACKUPS + run + "/" + path[len("home/.claude/"):]
        if a.get(copy) != before[path]:
            problems.append("%s is not in the backup as it was" % path)
# Memory merged: the new key keeps its own file and gains the one only the old key had; the
# result says so and names the old memory folder, which stays.
mem = "home/.claude/projects/D--Archiv-Dokumente-Berichte-2025/memory/"
if a.get(mem + "MEMORY.md") != b"neu\n" or a.get(mem + "nur-alt.md") != b"a\n":
    problems.append("memory not merged into the new key")
left = result.get("memoryLeft") or []
if (result.get("memoryFiles"), result.get("memoryKept")) != (1, 1) or len(left) != 1 or \
        not left[0].endswith("\\projects\\C--Users-demo-Dokumente-Berichte-2025\\memory"):
    problems.append("memory in the result: %s, %s, %s" % (
        result.get("memoryFiles"), result.get("memoryKept"), left))
# list shows the new folders, and the transcripts under the new keys; the session beside the
# old folder stays.
sessions = {s["sessionId"]: s for s in json.load(open(os.path.join(work, "list.json")))}
listed = {sid: s["cwd"] for sid, s in sessions.items()}
for s in plan["sessions"]:
    if listed[s["sessionId"]] != s["newCwd"] or not s["newCwd"].startswith("D:\\Archiv\\Dokumente\\"):
        problems.append("list shows %s for %s" % (listed[s["sessionId"]], s["sessionId"]))
    keys = [t["projectKey"] for t in sessions[s["sessionId"]]["transcripts"]]
    if keys != s["newKeys"]:
        problems.append("list takes the transcripts of %s from %s, not %s" % (
            s["sessionId"], keys, s["newKeys"]))
if listed.get("local_daneben") != "C:\\Users\\demo\\Dokumente2\\Notizen":
    problems.append("the session beside the old folder moved")
if "local_daneben" in {s["sessionId"] for s in plan["sessions"]} or len(plan["sessions"]) < 2:
    problems.append("wrong sessions planned: %s" % [s["sessionId"] for s in plan["sessions"]])
if any(s["newCwdExists"] for s in plan["sessions"]):
    problems.append("D:\\Archiv does not exist, yet newCwdExists is true")
if len(moved) < 3:
    problems.append("the fixture moves too little: %s" % sorted(moved))
for p in problems:
    print("FEHLER: " + p, file=sys.stderr)
print("relink: %d sessions, %d old files moved into the backup" % (len(plan["sessions"]), len(moved)))
sys.exit(1 if problems else 0)
EOF
# The second run found nothing to move and wrote nothing.
grep -qF "Keine Sitzung arbeitet in $from oder darunter." "$work/again.txt" ||
  fail "second run: $(cat "$work/again.txt")"
