#!/usr/bin/env python3
"""The demo tree (scripts/make-demo-tree) and a small benchmark corpus (gen_corpus.py, then
scripts/bench_corpus_extras.py, in both styles) hold what today's Claude keeps beside its
sessions, as Claude keeps it, so that screenshots and benchmarks exercise it:
- a plan: a listed session's transcript lines carry a slug, and plans/<slug>.md exists;
- tasks of a listed session's transcript, well formed, one naming a file below its folder;
- a to-do list of a listed session's transcript;
- a worktree session: cwd, worktreePath and every transcript line name the worktree, the
  memory lies under the repository's key and not the worktree's; in the demo tree the
  worktree's .git file and the repository's .git folder agree as Git writes them;
- a toolUseResult.persistedOutputPath below the source's projects folder, with the transcript's
  own key and id, whose file the tree holds;
- (Mac style) a working folder written decomposed in the record, in every line of its
  transcripts and in its project key;
- prompt history in time order with lines of listed sessions, one of a worktree session;
- two runs write the same bytes.
Usage: demo_tree_check.py SOURCE_DIR   (the shared folder is SOURCE_DIR/../shared)
"""

import filecmp
import json
import os
import subprocess
import sys
import tempfile
import unicodedata

source = os.path.abspath(sys.argv[1])
problems = []


def problem(text):
    problems.append(text)
    print("FEHLER: " + text, file=sys.stderr)


def project_key(path):
    units = path.encode("utf-16-le")
    return "".join(chr(units[i]) if units[i + 1] == 0 and chr(units[i]).isascii()
                   and chr(units[i]).isalnum() else "-" for i in range(0, len(units), 2))


def json_lines(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def records(root):
    found = []
    for folder, _, names in os.walk(os.path.join(root, "appdata", "Claude", "claude-code-sessions")):
        for name in sorted(names):
            if name.startswith("local_") and name.endswith(".json"):
                try:
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        record = json.load(f)
                except ValueError:
                    continue  # the demo tree's damaged record
                if isinstance(record.get("cwd"), str) and isinstance(record.get("cliSessionId"), str):
                    found.append(record)
    return found


def check_tree(name, root, config, source_home, sep):
    projects = os.path.join(config, "projects")
    listed = records(root)

    def transcript(r):
        path = os.path.join(projects, project_key(r["cwd"]), r["cliSessionId"] + ".jsonl")
        return json_lines(path) if os.path.isfile(path) else None

    with_transcript = [(r, transcript(r)) for r in listed if transcript(r) is not None]
    plans = [r for r, lines in with_transcript
             if any(l.get("slug") and os.path.isfile(os.path.join(config, "plans", l["slug"] + ".md"))
                    for l in lines)]
    if not plans:
        problem(name + ": no session with a plan")

    tasks = 0
    for r in listed:
        folder = os.path.join(config, "tasks", r["cliSessionId"])
        if not os.path.isdir(folder):
            continue
        items = [json.load(open(os.path.join(folder, n), encoding="utf-8")) for n in os.listdir(folder)]
        if all(set(t) >= {"id", "subject", "description", "status", "blocks", "blockedBy"} and
               t["status"] in ("pending", "in_progress", "completed") for t in items) and \
                any((r["cwd"] + sep) in t["description"] for t in items):
            tasks += 1
    if not tasks:
        problem(name + ": no session with tasks, one naming a file below its folder")

    todos = [r for r in listed if os.path.isfile(os.path.join(
        config, "todos", "%s-agent-%s.json" % (r["cliSessionId"], r["cliSessionId"])))]
    for r in todos:
        items = json.load(open(os.path.join(config, "todos", "%s-agent-%s.json" % (
            r["cliSessionId"], r["cliSessionId"])), encoding="utf-8"))
        if not items or any(set(t) != {"content", "status", "activeForm"} for t in items):
            problem(name + ": a to-do list not as Claude writes it: %r" % items)
    if not todos:
        problem(name + ": no session with a to-do list")

    marker = sep + ".claude" + sep + "worktrees" + sep
    worktrees = [(r, lines) for r, lines in with_transcript if marker in r["cwd"]]
    for r, lines in worktrees:
        repository = r["cwd"].split(marker)[0]
        if r.get("worktreePath") != r["cwd"] or any(l.get("cwd", r["cwd"]) != r["cwd"] for l in lines):
            problem(name + ": the worktree session does not name its worktree everywhere")
        if not os.path.isdir(os.path.join(projects, project_key(repository), "memory")) or \
                os.path.isdir(os.path.join(projects, project_key(r["cwd"]), "memory")):
            problem(name + ": the worktree's memory is not under the repository's key alone")
        home = os.path.join(root, "home")
        if source_home == "C:\\Users\\demo" and os.path.isdir(os.path.join(home, "Projekte")):
            below = lambda p: os.path.join(home, p[len(source_home) + 1:].replace("\\", "/"))
            worktree_name = r["cwd"].rsplit(sep, 1)[1]
            admin = os.path.join(below(repository), ".git", "worktrees", worktree_name)
            with open(os.path.join(below(r["cwd"]), ".git"), encoding="utf-8") as f:
                gitdir = f.read()
            if gitdir != "gitdir: %s/.git/worktrees/%s\n" % (repository.replace("\\", "/"),
                                                             worktree_name) or \
                    not all(os.path.isfile(os.path.join(admin, n)) for n in
                            ("gitdir", "commondir", "HEAD")) or \
                    not os.path.isfile(os.path.join(below(repository), ".git", "HEAD")):
                problem(name + ": the worktree and its repository do not agree: " + gitdir)
    if not worktrees:
        problem(name + ": no worktree session")

    spilled = 0
    for r, lines in with_transcript:
        for l in lines:
            saved = (l.get("toolUseResult") or {}).get("persistedOutputPath")
            if not saved:
                continue
            prefix = sep.join([source_home, ".claude", "projects", project_key(r["cwd"]),
                               r["cliSessionId"], "tool-results", ""])
            if not saved.startswith(prefix) or not os.path.isfile(os.path.join(
                    config, saved[len(source_home + sep + ".claude" + sep):].replace(sep, "/"))):
                problem(name + ": a spilled output names no file of the tree: " + saved)
            spilled += 1
    if not spilled:
        problem(name + ": no spilled tool output")

    history = json_lines(os.path.join(config, "history.jsonl"))
    ids = {r["cliSessionId"] for r, _ in with_transcript}
    if [l["timestamp"] for l in history] != sorted(l["timestamp"] for l in history):
        problem(name + ": the prompt history is not in time order")
    if not any(l.get("sessionId") in ids for l in history) or \
            not any(marker in l["project"] for l in history):
        problem(name + ": no prompt history of the sessions, or none of a worktree session")


def check_decomposed(name, root, config):
    projects = os.path.join(config, "projects")
    nfd = 0
    for r in records(root):
        if unicodedata.normalize("NFC", r["cwd"]) == r["cwd"]:
            continue
        path = os.path.join(projects, project_key(r["cwd"]), r["cliSessionId"] + ".jsonl")
        if not os.path.isfile(path):
            continue
        nfd += 1
        if any(l.get("cwd", r["cwd"]) != r["cwd"] for l in json_lines(path)) or \
                project_key(r["cwd"]) == project_key(unicodedata.normalize("NFC", r["cwd"])):
            problem(name + ": a decomposed folder not written decomposed everywhere")
    if not nfd:
        problem(name + ": no Mac session in a folder written decomposed")


def same_bytes(name, a, b):
    compared = filecmp.dircmp(a, b)
    stack = [compared]
    while stack:
        c = stack.pop()
        if c.left_only or c.right_only or filecmp.cmpfiles(c.left, c.right, c.common_files,
                                                            shallow=False)[1:] != ([], []):
            problem(name + ": two runs differ in " + c.left)
        stack += c.subdirs.values()


def run(*args):
    subprocess.run([sys.executable] + list(args), check=True, stdout=subprocess.DEVNULL)


with tempfile.TemporaryDirectory() as work:
    for n in ("1", "2"):
        run(os.path.join(source, "scripts", "make-demo-tree"), os.path.join(work, "demo" + n))
    same_bytes("the demo tree", os.path.join(work, "demo1"), os.path.join(work, "demo2"))
    demo = os.path.join(work, "demo1")
    check_tree("the demo tree", demo, os.path.join(demo, "home", ".claude"), "C:\\Users\\demo", "\\")
    check_decomposed("the demo tree", demo, os.path.join(demo, "home", ".claude"))
    generator = os.path.join(source, "..", "shared", "tools", "gen_corpus.py")
    for style, home, sep in (("mac", "/Users/demo", "/"), ("win", "C:\\Users\\demo", "\\")):
        for n in ("1", "2"):
            corpus = os.path.join(work, style + n)
            run(generator, "--root", corpus, "--sessions", "40", "--total-mb", "3", "--style", style,
                "--seed", "1", "--quiet")
            run(os.path.join(source, "scripts", "bench_corpus_extras.py"), corpus, "--style", style)
        same_bytes("the %s corpus" % style, os.path.join(work, style + "1"), os.path.join(work, style + "2"))
        corpus = os.path.join(work, style + "1")
        check_tree("the %s corpus" % style, corpus, os.path.join(corpus, "config", ".claude"), home,
                   sep)
        if style == "mac":
            check_decomposed("the mac corpus", corpus, os.path.join(corpus, "config", ".claude"))

sys.exit(1 if problems else 0)
