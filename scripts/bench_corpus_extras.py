#!/usr/bin/env python3
"""Adds to a benchmark corpus written by gen_corpus.py what today's Claude keeps beside its
sessions, so that exports and imports of the corpus carry it too. The same corpus and seed give
the same tree, byte for byte, file times included.

Usage: bench_corpus_extras.py ROOT --style mac|win [--seed N]

What it adds below ROOT (layout as gen_corpus.py writes it, the home being ROOT/config):
- with --style mac, the working folders with umlauts written decomposed (NFD: "u" + U+0308),
  as macOS writes file names: in the session records, in every line of their transcripts and
  companion files, and in their project keys (the project folders renamed); and the smallest
  project moved below /Users/demo/Büro (decomposed too), so that every corpus has one;
- plans: for every fifth session with a transcript, lines carrying a "slug" appended to its
  transcript and config/.claude/plans/<slug>.md;
- tasks: for every fourth, config/.claude/tasks/<transcript id>/<n>.json, one naming a file by
  its absolute path below the working folder;
- to-do lists: for every third, config/.claude/todos/<transcript id>-agent-<transcript id>.json;
- spilled tool results: for every sixth, a tool result whose toolUseResult.persistedOutputPath
  names the file below the source's projects folder, and that file;
- worktree sessions: three sessions working in <repository>/.claude/worktrees/<name> (the
  records name the worktree in cwd and worktreePath), with the repository's memory under the
  repository's project key;
- prompt history: config/.claude/history.jsonl, in time order, with lines of most sessions (by
  transcript id; some older ones by working folder and time) and lines of folders of no session.
The working folders themselves are not written (gen_corpus.py writes none either).
Standard library only.
"""

import argparse
import datetime
import json
import os
import random
import sys
import unicodedata

HOMES = {"mac": "/Users/demo", "win": "C:\\Users\\demo"}
SEPARATORS = {"mac": "/", "win": "\\"}
FIXED_TIME_S = 1756684800  # the folder time gen_corpus.py gives every folder
MINUTE = 60 * 1000
B62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
HEX = "0123456789abcdef"

SLUG_WORDS = (
    ["wobbly", "quiet", "brave", "gentle", "sparkly", "clever", "fuzzy", "jolly", "misty", "sunny",
     "curious", "humble", "lively", "mellow", "nimble", "rosy", "snappy", "tidy", "witty", "zesty"],
    ["dancing", "humming", "sleeping", "roaming", "spinning", "giggling", "wandering", "floating",
     "juggling", "painting", "skipping", "whistling", "baking", "drifting", "sailing", "singing"],
    ["lemur", "otter", "falcon", "badger", "pebble", "meadow", "comet", "walrus", "quokka",
     "heron", "maple", "puffin", "tulip", "beacon", "lantern", "marmot", "narwhal", "acorn"])
PLAN_STEPS = [
    "Bestehende Tests laufen lassen und den Ausgangszustand festhalten",
    "Die Pfadzuordnung in eine eigene Funktion auslagern",
    "Fehlermeldungen auf Deutsch vereinheitlichen",
    "Sonderfälle mit Umlauten und Leerzeichen ergänzen",
    "Große Dateien abschnittsweise lesen statt ganz",
    "Die Änderung im Änderungsprotokoll beschreiben",
    "Die Oberfläche mit langen Titeln prüfen",
    "Alte Sicherungen nach dem Import aufräumen",
]
TASKS = [
    ("Tests für lange Pfade ergänzen", "Tests für lange Pfade werden ergänzt"),
    ("Fehlerbehandlung beim Lesen prüfen", "Fehlerbehandlung wird geprüft"),
    ("Dokumentation aktualisieren", "Dokumentation wird aktualisiert"),
    ("Umlaute in Ordnernamen testen", "Umlaute werden getestet"),
    ("Speicherbedarf messen", "Speicherbedarf wird gemessen"),
    ("Ergebnis mit dem Team besprechen", "Ergebnis wird besprochen"),
]
PROMPTS = [
    "Kannst du die fehlschlagenden Tests ansehen?", "Bitte die Änderungen zusammenfassen",
    "Warum ist der Import so langsam?", "Fix the failing build on Windows",
    "Mach daraus eine eigene Funktion", "Add a test for empty folders",
    "Prüf bitte die Pfade mit Umlauten", "What does this error mean?",
    "Schreib eine kurze Beschreibung für den Commit", "Run the linter and fix what it finds",
    "Größere Dateien bitte abschnittsweise lesen", "Erkläre mir den Ablauf beim Export",
]
STATUSES = ["pending", "in_progress", "completed"]
WORKTREE_NAMES = ["sturm", "nebel", "hagel", "regen", "wolke", "blitz"]


def project_key(path):
    # UTF-16 units, as Claude counts them: a character outside the BMP gives two dashes.
    units = path.encode("utf-16-le")
    return "".join(chr(units[i]) if units[i + 1] == 0 and chr(units[i]).isascii()
                   and chr(units[i]).isalnum() else "-" for i in range(0, len(units), 2))


def iso(ms):
    t = datetime.datetime.fromtimestamp(ms // 1000, datetime.timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (ms % 1000)


def dumps_line(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":")) + "\n"


def uuid4(rng):
    h = "%032x" % ((rng.getrandbits(128) & ~(0xF << 76) | (0x4 << 76)) & ~(0x3 << 62) | (0x2 << 62))
    return "%s-%s-%s-%s-%s" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])


def write_file(path, data, mtime_s):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)
    os.utime(path, (mtime_s, mtime_s))


class Corpus:
    def __init__(self, root, style):
        self.style = style
        self.sep = SEPARATORS[style]
        self.sessions_root = os.path.join(root, "appdata", "Claude", "claude-code-sessions")
        self.config = os.path.join(root, "config", ".claude")
        self.projects = os.path.join(self.config, "projects")
        # The configuration folder as the source computer names it.
        self.source_config = HOMES[style] + self.sep + ".claude"
        self.records = []  # [file, record], sorted by file
        for folder, _, names in os.walk(self.sessions_root):
            for name in names:
                if name.startswith("local_") and name.endswith(".json"):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        self.records.append([path, json.load(f)])
        self.records.sort(key=lambda r: r[0])

    def save_record(self, path, record):
        mtime = os.stat(path).st_mtime if os.path.exists(path) else record["lastActivityAt"] // 1000
        write_file(path, json.dumps(record, ensure_ascii=False, indent=2), int(mtime))

    def transcript(self, record):
        path = os.path.join(self.projects, project_key(record["cwd"]),
                            record["cliSessionId"] + ".jsonl")
        return path if os.path.isfile(path) else None

    def join(self, *parts):
        return self.sep.join(parts)


def decompose_umlaut_folders(corpus):
    """Writes every working folder with a composed character as macOS does, decomposed, and
    moves the smallest project below such a folder, so that every corpus has one."""
    cwds = sorted({r["cwd"] for _, r in corpus.records})
    moves = {c: unicodedata.normalize("NFD", c) for c in cwds
             if unicodedata.normalize("NFD", c) != c}
    # Its paths are found by its folder's name alone: no other folder may start with it.
    movable = [c for c in cwds if c not in moves and c.startswith(HOMES["mac"] + "/") and
               not any(o != c and o.startswith(c) for o in cwds)]
    if movable:
        smallest = min(movable, key=lambda c: (folder_bytes(corpus, c), c))
        moves[smallest] = unicodedata.normalize(
            "NFD", HOMES["mac"] + "/Büro/" + smallest.rsplit("/", 1)[1])
    for cwd, new in sorted(moves.items()):
        old_folder = os.path.join(corpus.projects, project_key(cwd))
        if os.path.isdir(old_folder):
            os.rename(old_folder, os.path.join(corpus.projects, project_key(new)))
            replace_in_files(os.path.join(corpus.projects, project_key(new)), cwd.encode("utf-8"),
                             new.encode("utf-8"))
    for path, record in corpus.records:
        if record["cwd"] in moves:
            for key in ("originCwd", "cwd"):
                if record.get(key) == record["cwd"]:
                    record[key] = moves[record[key]]
            corpus.save_record(path, record)
    return len(moves)


def folder_bytes(corpus, cwd):
    return sum(os.path.getsize(os.path.join(d, n))
               for d, _, names in os.walk(os.path.join(corpus.projects, project_key(cwd)))
               for n in names)


def replace_in_files(folder, old, new):
    for dirpath, _, names in os.walk(folder):
        for name in sorted(names):
            path = os.path.join(dirpath, name)
            stat = os.stat(path)
            with open(path, "rb") as src, open(path + ".tmp", "wb") as dst:
                for line in src:
                    dst.write(line.replace(old, new))
            os.replace(path + ".tmp", path)
            os.utime(path, (stat.st_atime, stat.st_mtime))


def last_line(path):
    """The transcript's last record, for the uuid chain and the version."""
    with open(path, "rb") as f:
        f.seek(max(0, os.path.getsize(path) - (1 << 20)))
        for raw in reversed(f.read().split(b"\n")):
            try:
                value = json.loads(raw.decode("utf-8"))
            except ValueError:
                continue
            if isinstance(value, dict) and "uuid" in value:
                return value
    return {}


class Appender:
    """Appends records to a transcript as Claude Code writes them: the uuid chain continued,
    the session's fields on every line, the file's time kept."""

    def __init__(self, path, record, rng):
        self.path, self.rng = path, rng
        last = last_line(path)
        self.parent = last.get("uuid")
        self.base = {"isSidechain": False, "userType": "external", "cwd": record["cwd"],
                     "sessionId": record["cliSessionId"], "version": last.get("version", "2.0.50"),
                     "gitBranch": last.get("gitBranch", "main")}
        self.time = record["lastActivityAt"]
        self.lines = []

    def add(self, fields):
        uid = uuid4(self.rng)
        self.time += self.rng.randint(5, 60) * 1000
        line = {"parentUuid": self.parent}
        line.update(self.base)
        line.update(fields)
        line.update({"uuid": uid, "timestamp": iso(self.time)})
        self.lines.append(dumps_line(line))
        self.parent = uid

    def close(self):
        if not self.lines:
            return
        stat = os.stat(self.path)
        with open(self.path, "ab") as f:
            f.write("".join(self.lines).encode("utf-8"))
        os.utime(self.path, (stat.st_atime, stat.st_mtime))


def add_plan(corpus, record, appender, rng, taken):
    slug = "-".join(rng.choice(words) for words in SLUG_WORDS)
    while slug in taken:
        slug = "-".join(rng.choice(words) for words in SLUG_WORDS)
    taken.add(slug)
    steps = rng.sample(PLAN_STEPS, rng.randint(3, 5))
    plan = "# Plan: %s\n\n## Ziel\n\n%s\n\n## Schritte\n\n%s\n\n## Prüfung\n\nAlle Tests grün, " \
           "danach ein Export und ein Import zur Probe.\n" % (
               record["title"], "Die Sitzung in %s zu Ende bringen." % record["cwd"],
               "\n".join("%d. %s" % (i + 1, s) for i, s in enumerate(steps)))
    write_file(os.path.join(corpus.config, "plans", slug + ".md"), plan,
               record["lastActivityAt"] // 1000)
    appender.base["slug"] = slug
    appender.add({"type": "user", "message": {"role": "user", "content": "Mach einen Plan dafür"}})
    appender.add({"type": "assistant", "message": {
        "role": "assistant", "content": [{"type": "text", "text": plan}]}})


def add_tasks(corpus, record, rng):
    folder = os.path.join(corpus.config, "tasks", record["cliSessionId"])
    chosen = rng.sample(TASKS, rng.randint(2, 4))
    named = corpus.join(record["cwd"], "src", "pfad_%d.%s" % (rng.randint(1, 99), rng.choice(
        ["cpp", "py", "ts"])))
    for n, (subject, active) in enumerate(chosen, 1):
        task = {"id": str(n), "subject": subject,
                "description": "In %s: %s." % (named, subject) if n == 1 else subject + ".",
                "activeForm": active, "status": rng.choice(STATUSES),
                "blocks": [str(n + 1)] if n < len(chosen) else [],
                "blockedBy": [str(n - 1)] if n > 1 else []}
        write_file(os.path.join(folder, "%d.json" % n), json.dumps(task, ensure_ascii=False, indent=2),
                   record["lastActivityAt"] // 1000)


def add_todos(corpus, record, rng):
    tid = record["cliSessionId"]
    todos = [{"content": subject, "status": rng.choice(STATUSES), "activeForm": active}
             for subject, active in rng.sample(TASKS, rng.randint(1, 4))]
    write_file(os.path.join(corpus.config, "todos", "%s-agent-%s.json" % (tid, tid)),
               json.dumps(todos, ensure_ascii=False, indent=2), record["lastActivityAt"] // 1000)


def add_spilled_output(corpus, record, appender, rng):
    tool_id = "toolu_01" + "".join(rng.choices(B62, k=22))
    key, tid = project_key(record["cwd"]), record["cliSessionId"]
    output = "".join("[%04d] %s: ok (%d ms)\n" % (i, corpus.join(record["cwd"], "tests", "fall_%d" % i),
                                                   rng.randint(1, 900))
                     for i in range(rng.randint(400, 1200)))
    write_file(os.path.join(corpus.projects, key, tid, "tool-results", tool_id + ".txt"), output,
               record["lastActivityAt"] // 1000)
    saved = corpus.join(corpus.source_config, "projects", key, tid, "tool-results", tool_id + ".txt")
    preview = output[:2000]
    appender.add({"type": "assistant", "message": {"role": "assistant", "content": [
        {"type": "tool_use", "id": tool_id, "name": "Bash",
         "input": {"command": "npm test", "description": "Alle Tests ausführen"}}]}})
    appender.add({"type": "user", "message": {"role": "user", "content": [
        {"type": "tool_result", "tool_use_id": tool_id, "content":
         "<persisted-output>\nOutput too large (%.1fKB). Full output saved to: %s\n\nPreview (first "
         "2KB):\n%s\n</persisted-output>" % (len(output) / 1024, saved, preview)}]},
        "toolUseResult": {"stdout": preview, "stderr": "", "interrupted": False,
                          "isImage": False, "persistedOutputPath": saved}})


def add_worktree_sessions(corpus, rng):
    """Sessions in worktrees of repositories whose sessions the corpus holds, with the
    repository's memory under the repository's key (all its worktrees share it)."""
    repositories = sorted({r["cwd"] for _, r in corpus.records if r["cwd"].isascii()})
    template_file, template = corpus.records[0]
    added = []
    for n, repository in enumerate(rng.sample(repositories, min(3, len(repositories)))):
        name = "%s-%s" % (WORKTREE_NAMES[n], "".join(rng.choices(HEX, k=4)))
        cwd = corpus.join(repository, ".claude", "worktrees", name)
        tid, sid = uuid4(rng), uuid4(rng)
        created = template["createdAt"] + rng.randint(1, 60) * 24 * 60 * MINUTE
        lines, parent, t = [], None, created
        for i in range(rng.randint(20, 60)):
            role = "user" if i % 2 == 0 else "assistant"
            uid = uuid4(rng)
            text = rng.choice(PROMPTS) if role == "user" else "Erledigt in %s: %s" % (
                corpus.join(cwd, "src", "modul_%d.py" % i), rng.choice(PLAN_STEPS))
            lines.append(dumps_line({
                "parentUuid": parent, "isSidechain": False, "userType": "external", "cwd": cwd,
                "sessionId": tid, "version": "2.1.80", "gitBranch": "claude/" + name,
                "type": role, "message": {"role": role, "content": text}, "uuid": uid,
                "timestamp": iso(t)}))
            parent, t = uid, t + rng.randint(10, 300) * 1000
        write_file(os.path.join(corpus.projects, project_key(cwd), tid + ".jsonl"), "".join(lines),
                   t // 1000)
        memory = os.path.join(corpus.projects, project_key(repository), "memory", "MEMORY.md")
        if not os.path.exists(memory):
            write_file(memory, "# %s\n\n- Arbeitsbäume liegen unter .claude%sworktrees.\n"
                       "- Tests vor jedem Commit laufen lassen.\n" % (repository, corpus.sep),
                       created // 1000)
        record = {"sessionId": "local_" + sid, "title": "Im Arbeitsbaum %s weiterarbeiten" % name,
                  "cwd": cwd, "createdAt": created, "lastActivityAt": t, "isArchived": False,
                  "cliSessionId": tid, "lastAssistantCliSessionId": tid, "priorCliSessionIds": [],
                  "model": template.get("model", "claude-sonnet-4-5-20250929"),
                  "permissionMode": "default", "originCwd": repository, "worktreePath": cwd,
                  "branch": "claude/" + name}
        path = os.path.join(os.path.dirname(template_file), "local_%s.json" % sid)
        corpus.save_record(path, record)
        added.append([path, record])
    corpus.records += added
    corpus.records.sort(key=lambda r: r[0])
    return len(added)


def write_prompt_history(corpus, rng):
    lines = []
    for _, record in corpus.records:
        if rng.random() < 0.3 or not isinstance(record.get("lastActivityAt"), int):
            continue
        start, end = record["createdAt"], max(record["createdAt"], record["lastActivityAt"])
        for _ in range(rng.randint(1, 4)):
            line = {"display": rng.choice(PROMPTS), "pastedContents": {},
                    "timestamp": rng.randint(start, end), "project": record["cwd"]}
            if rng.random() < 0.15:
                line["pastedContents"] = {"1": {"id": 1, "type": "text", "content":
                                                "Fehlermeldung:\n" + rng.choice(PLAN_STEPS)}}
            # Older versions of Claude Code wrote no session id.
            if rng.random() < 0.85:
                line["sessionId"] = record["cliSessionId"]
            lines.append(line)
    for n in range(20):
        lines.append({"display": rng.choice(PROMPTS), "pastedContents": {},
                      "timestamp": corpus.records[0][1]["createdAt"] - (n + 1) * 60 * MINUTE,
                      "project": corpus.join(HOMES[corpus.style], "Downloads", "ordner_%d" % n)})
    lines.sort(key=lambda l: l["timestamp"])
    write_file(os.path.join(corpus.config, "history.jsonl"), "".join(map(dumps_line, lines)),
               lines[-1]["timestamp"] // 1000)
    return len(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("root")
    ap.add_argument("--style", choices=["mac", "win"], required=True)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    corpus = Corpus(a.root, a.style)
    if not corpus.records:
        sys.exit("bench_corpus_extras: no session records below " + corpus.sessions_root)
    rng = random.Random("%d:extras" % a.seed)
    counts = {"nfd_folders": decompose_umlaut_folders(corpus) if a.style == "mac" else 0,
              "worktree_sessions": add_worktree_sessions(corpus, rng),
              "plans": 0, "tasks": 0, "todos": 0, "spilled_outputs": 0}
    slugs = set()
    for n, (_, record) in enumerate(corpus.records):
        transcript = corpus.transcript(record)
        if not transcript or not isinstance(record.get("lastActivityAt"), int):
            continue
        appender = Appender(transcript, record, rng)
        if n % 5 == 0:
            add_plan(corpus, record, appender, rng, slugs)
            counts["plans"] += 1
        if n % 6 == 1:
            add_spilled_output(corpus, record, appender, rng)
            counts["spilled_outputs"] += 1
        appender.close()
        if n % 4 == 2:
            add_tasks(corpus, record, rng)
            counts["tasks"] += 1
        if n % 3 == 0:
            add_todos(corpus, record, rng)
            counts["todos"] += 1
    counts["history_lines"] = write_prompt_history(corpus, rng)
    for dirpath, _, _ in os.walk(a.root, topdown=False):
        os.utime(dirpath, (FIXED_TIME_S, FIXED_TIME_S))
    print(json.dumps(counts))


if __name__ == "__main__":
    main()
