#!/usr/bin/env python3
"""Checks a package that mappenzug-cli exported from the demo tree (all sessions, archived ones
included, memory and file history on), independently of the program's own code:

- Python's zipfile: every entry deflated, flags exactly 0x800 (UTF-8 names), versions 2.0 and
  made by MS-DOS, no extra field, no comment, attributes 0, CRC-32s right (testzip);
- the local headers, parsed by hand: the same flags, versions, CRC-32 and sizes as the central
  directory (so no data descriptor), no extra field;
- zipinfo -v: deflated, normal deflation, not encrypted, no extended local header, no extra
  field, version 2.0, and every name shown as the UTF-8 text it is;
- the entries: names and order as the package layout prescribes (plans, task and to-do lists
  beside their transcripts, folders in the order Windows lists them), each the source file
  byte for byte, and each session's lines of the prompt history as the source's history.jsonl
  holds them;
- manifest.json: byte for byte the text built here from the demo tree and the session list,
  apart from createdAt, whose form is checked. A working folder in a Git repository that Wine
  shows (drive C: is the prefix's, where the demo home may be linked) brings the memory of the
  repository's root.

Usage: export_interop_check.py PACKAGE TREE LIST_JSON ZIPINFO_TXT STDOUT_TXT STDERR_TXT
"""

import json
import os
import re
import struct
import sys
import zipfile

package, tree, list_file, zipinfo_file, out_file, err_file = sys.argv[1:7]
projects_dir = os.path.join(tree, "home", ".claude", "projects")
history_dir = os.path.join(tree, "home", ".claude", "file-history")
prompt_history = os.path.join(tree, "home", ".claude", "history.jsonl")
config_dir = os.path.join(tree, "home", ".claude")
home_win = "Z:" + os.path.join(tree, "home").replace("/", "\\")


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def win_to_linux(path):
    check(path.startswith("Z:\\"), "not a path on drive Z: " + path)
    return path[2:].replace("\\", "/")


# --- What the package should hold ------------------------------------------------------------

def project_key(path):
    units = path.encode("utf-16-le")
    out = []
    for i in range(0, len(units), 2):
        unit = units[i] | (units[i + 1] << 8)
        ch = chr(unit) if unit < 128 else ""
        out.append(ch if ch and ch.isalnum() else "-")
    return "".join(out)


def key_fits(key, path):
    full = project_key(path)
    if key == full:
        return True
    prefix = full[:200] + "-"
    return len(full) > 200 and len(key) > len(prefix) and key.startswith(prefix)


def linux_folder(path):
    """Where a full Windows folder lies for Wine: drive Z: is the root, drive C: the prefix's
    drive_c (where a user's profile may be linked); None for anything else."""
    if path[1:3] != ":\\":
        return None
    rest = path[3:].replace("\\", "/")
    if path[0] in "Zz":
        return "/" + rest
    prefix = os.environ.get("WINEPREFIX")
    if path[0] in "Cc" and prefix:
        # Wine keeps the profiles in drive_c/users, in lower case.
        if rest.lower().startswith("users/"):
            rest = "users/" + rest[len("users/"):]
        return os.path.join(prefix, "drive_c", rest)
    return None


def repository_root(path):
    """The Windows path of the Git repository that the folder lies in, or None: up to the first
    folder holding .git; a .git file (a worktree) names its git folder, whose commondir names
    the main repository's .git."""
    folder = path.rstrip("\\")
    while len(folder) > 2:
        local = linux_folder(folder)
        if local is None:
            return None
        git = os.path.join(local, ".git")
        if os.path.isdir(git):
            return folder
        if os.path.isfile(git):
            with open(git, encoding="utf-8-sig") as f:
                text = f.read().strip()
            if text.startswith("gitdir:"):
                named = text[len("gitdir:"):].strip()
                if re.match(r"[A-Za-z]:[\\/]", named):
                    gitdir = linux_folder(named.replace("/", "\\")) or ""
                else:
                    gitdir = os.path.normpath(os.path.join(local, named))
                common = os.path.join(gitdir, "commondir")
                if os.path.isfile(common):
                    with open(common, encoding="utf-8") as f:
                        main_git = os.path.normpath(os.path.join(gitdir, f.read().strip()))
                    if os.path.basename(main_git) == ".git" and os.path.isdir(main_git):
                        # Named as the folder was named: the same start, then the way up.
                        up = os.path.relpath(os.path.dirname(main_git), local)
                        root = folder
                        for part in up.split(os.sep):
                            root = root.rsplit("\\", 1)[0] if part == ".." else root + "\\" + part
                        return root
            return folder
        if "\\" not in folder[3:]:
            return None
        folder = folder.rsplit("\\", 1)[0]
    return None


def recorded_cwd(transcript_file):
    with open(transcript_file, "rb") as f:
        for number, line in enumerate(f):
            if number >= 500:
                break
            try:
                value = json.loads(line.decode("utf-8"))
            except ValueError:
                continue
            if isinstance(value, dict) and isinstance(value.get("cwd"), str) and value["cwd"]:
                return value["cwd"]
    return ""


def slugs_of(transcript_file):
    """The distinct top-level "slug" strings of the transcript's lines, in order first met."""
    slugs = []
    with open(transcript_file, "rb") as f:
        for line in f:
            try:
                value = json.loads(line.decode("utf-8"))
            except ValueError:
                continue
            slug = value.get("slug") if isinstance(value, dict) else None
            if isinstance(slug, str) and slug and slug not in slugs:
                slugs.append(slug)
    return slugs


def folder_order(names):
    """Names in the order Windows lists a folder (NTFS keeps them sorted without regard to
    case, and Wine sorts so too), not in the order Linux happens to read them."""
    return sorted(names, key=lambda n: n.upper().encode("utf-16-be"))


def files_below(folder, prefix):
    """(entry name, source file) for every file: a folder's files before its subfolders'."""
    if not os.path.isdir(folder):
        return []
    names = folder_order(os.listdir(folder))
    files = [n for n in names if os.path.isfile(os.path.join(folder, n))]
    folders = [n for n in names if os.path.isdir(os.path.join(folder, n))]
    result = [(prefix + "/" + n, os.path.join(folder, n)) for n in files]
    for n in folders:
        result += files_below(os.path.join(folder, n), prefix + "/" + n)
    return result


# A session's lines: those naming one of its transcripts, and older lines without a session id
# whose project is its working folder and whose time lies inside its life (createdAt from its
# metadata file up to its last activity).
def prompt_history_entries(sessions):
    if not os.path.isfile(prompt_history):
        return []
    with open(prompt_history, "rb") as f:
        lines = [l.rstrip(b"\r") for l in f.read().split(b"\n") if l.rstrip(b"\r")]
    result = []
    for s in sessions:
        with open(win_to_linux(s["metaFile"]), "rb") as f:
            created = json.loads(f.read().decode("utf-8")).get("createdAt", 0)
        ids = {t["cliSessionId"] for t in s["transcripts"]}
        taken = b""
        for raw in lines:
            line = json.loads(raw.decode("utf-8"))
            if "sessionId" in line:
                belongs = line["sessionId"] in ids
            else:
                t = line.get("timestamp")
                belongs = (s["cwd"] != "" and s["lastActivityAt"] > 0 and isinstance(t, int) and
                           created <= t <= s["lastActivityAt"] and
                           line.get("project", "").lower() == s["cwd"].lower())
            if belongs:
                taken += raw + b"\n"
        if taken:
            result.append(("prompt-history/%s.jsonl" % s["sessionId"], taken))
    return result


def expected_package(sessions):
    entries, manifest_sessions, memory = [], [], {}
    written = set()
    for s in sessions:
        entries.append(("sessions/%s.json" % s["sessionId"], win_to_linux(s["metaFile"])))
        transcripts, history = [], []
        for t in s["transcripts"]:
            key, tid = t["projectKey"], t["cliSessionId"]
            source = win_to_linux(t["fileName"])
            prefix = "projects/%s/%s" % (key, tid)
            if prefix not in written:
                written.add(prefix)
                entries.append((prefix + ".jsonl", source))
                if t["hasFolder"]:
                    entries += files_below(os.path.join(projects_dir, key, tid), prefix)
            path = recorded_cwd(source) or s["cwd"]
            if not key_fits(key, path) and key_fits(key, s["cwd"]):
                path = s["cwd"]
            transcript = {"cliSessionId": tid, "projectKey": key, "projectPath": path,
                          "hasFolder": t["hasFolder"]}
            # The memory of the repository the working folder lies in, kept under its root's key.
            root = repository_root(path)
            if root is not None:
                root_key = project_key(root)
                if (root_key.lower() != key.lower() and
                        os.path.isdir(os.path.join(projects_dir, root_key, "memory"))):
                    memory.setdefault(root_key, root)
                    transcript["memoryProjectKey"] = root_key
            # Plans, task and to-do lists: listed for every transcript, packed once.
            plans = [slug for slug in slugs_of(source)
                     if os.path.isfile(os.path.join(config_dir, "plans", slug + ".md"))]
            for slug in plans:
                if "plan:" + slug not in written:
                    written.add("plan:" + slug)
                    entries.append(("plans/%s.md" % slug,
                                    os.path.join(config_dir, "plans", slug + ".md")))
            if plans:
                transcript["plans"] = plans
            tasks = os.path.join(config_dir, "tasks", tid)
            if os.path.isdir(tasks):
                if "tasks:" + tid not in written:
                    written.add("tasks:" + tid)
                    entries += files_below(tasks, "tasks/" + tid)
                transcript["hasTasks"] = True
            todos_dir = os.path.join(config_dir, "todos")
            listed = os.listdir(todos_dir) if os.path.isdir(todos_dir) else []
            todos = [n for n in folder_order(listed)
                     if n.startswith(tid + "-agent-") and n.lower().endswith(".json") and
                     len(n) > len(tid + "-agent-.json")]
            for name in todos:
                if "todo:" + name not in written:
                    written.add("todo:" + name)
                    entries.append(("todos/" + name, os.path.join(todos_dir, name)))
            if todos:
                transcript["todos"] = todos
            transcripts.append(transcript)
            if key not in memory and os.path.isdir(os.path.join(projects_dir, key, "memory")):
                memory[key] = path
            if os.path.isdir(os.path.join(history_dir, tid)):
                entries += files_below(os.path.join(history_dir, tid), "file-history/" + tid)
                history.append(tid)
        account_id, org_id = s["account"].split("/", 1)
        session = {"sessionId": s["sessionId"], "accountId": account_id, "orgId": org_id,
                   "title": s["title"], "cwd": s["cwd"]}
        if s["lastActivityAt"] > 0:
            session["lastActivityAt"] = s["lastActivityAt"]
        session.update({"isArchived": s["isArchived"], "transcripts": transcripts,
                        "fileHistory": history})
        manifest_sessions.append(session)
    memories = []
    for key in sorted(memory, key=lambda k: k.encode("utf-16-be")):
        entries += files_below(os.path.join(projects_dir, key, "memory"),
                               "projects/%s/memory" % key)
        memories.append({"projectKey": key, "projectPath": memory[key]})
    entries += prompt_history_entries(sessions)
    manifest = {"format": "claude-mappenzug", "version": 1, "createdAt": "*",
                "createdBy": "Mappenzug Windows 1.0", "sourceOS": "windows",
                "sourceHome": home_win, "sourceConfigDir": home_win + "\\.claude",
                "sessions": manifest_sessions, "memories": memories}
    return entries, manifest


# The manifest's own text rules: CR LF, two spaces per level, short escapes for the five
# control characters that have them, \\u with upper-case hex for the others, "/" and non-ASCII
# as they are.
def quote(s):
    short = {'"': '\\"', "\\": "\\\\", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r",
             "\t": "\\t"}
    return '"' + "".join(short.get(c, "\\u%04X" % ord(c) if ord(c) < 0x20 else c)
                         for c in s) + '"'


def serialise(value, level=0):
    pad, inner = "  " * level, "  " * (level + 1)
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return quote(value)
    if isinstance(value, dict):
        members = [inner + quote(k) + ": " + serialise(v, level + 1) for k, v in value.items()]
        return "{\r\n" + "".join(m + (",\r\n" if i + 1 < len(members) else "\r\n")
                                 for i, m in enumerate(members)) + pad + "}"
    items = [inner + serialise(v, level + 1) for v in value]
    return "[\r\n" + "".join(m + (",\r\n" if i + 1 < len(items) else "\r\n")
                             for i, m in enumerate(items)) + pad + "]"


# --- The checks ------------------------------------------------------------------------------

with open(list_file, "rb") as f:
    sessions = json.loads(f.read().decode("utf-8"))
check(len(sessions) >= 5, "the demo tree lists %d sessions" % len(sessions))
expected_entries, expected_manifest = expected_package(sessions)

out = open(out_file, "rb").read().decode("utf-8")
err = open(err_file, "rb").read().decode("utf-8")
check(out == "%d Sitzungen exportiert: Z:%s\r\n" % (len(sessions), package.replace("/", "\\")),
      "stdout: " + repr(out))
progress = "".join("%d/%d: %s\r\n" % (i + 1, len(sessions), s["title"])
                   for i, s in enumerate(sessions))
check(err == progress + "ZIP wird geschrieben \u2026\r\n", "stderr: " + repr(err))

with zipfile.ZipFile(package) as z:
    check(z.comment == b"", "archive comment")
    infos = z.infolist()
    for i in infos:
        check(i.flag_bits == 0x800, "%s: flags %#x" % (i.filename, i.flag_bits))
        check(i.compress_type == zipfile.ZIP_DEFLATED, i.filename + ": method")
        check((i.create_system, i.create_version, i.extract_version) == (0, 20, 20),
              i.filename + ": versions")
        check(i.extra == b"" and i.comment == b"", i.filename + ": extra field or comment")
        check((i.external_attr, i.internal_attr) == (0, 0), i.filename + ": attributes")
    check(z.testzip() is None, "testzip")
    names = [i.filename for i in infos]
    check(names == [n for n, _ in expected_entries] + ["manifest.json"],
          "entries:\n  " + "\n  ".join(names) + "\nexpected:\n  " +
          "\n  ".join(n for n, _ in expected_entries))
    for (name, source), info in zip(expected_entries, infos):
        if isinstance(source, bytes):
            check(z.read(info) == source, name + ": not the source's lines")
            continue
        with open(source, "rb") as f:
            check(z.read(info) == f.read(), name + ": not the source file's bytes")
    manifest = z.read(infos[-1])

raw = open(package, "rb").read()
for i in infos:
    (signature, needed, flags, method, _, _, crc, csize, usize, name_len, extra_len) = \
        struct.unpack_from("<IHHHHHIIIHH", raw, i.header_offset)
    check(signature == 0x04034B50, i.filename + ": local header signature")
    check((needed, flags, method, extra_len) == (20, 0x800, 8, 0), i.filename + ": local header")
    check((crc, csize, usize) == (i.CRC, i.compress_size, i.file_size),
          i.filename + ": local header lacks the final CRC-32 and sizes")
    check(raw[i.header_offset + 30:i.header_offset + 30 + name_len] == i.filename.encode(),
          i.filename + ": local name")

text = open(zipinfo_file, "rb").read().decode("utf-8")
blocks = text.split("Central directory entry #")[1:]
check(len(blocks) == len(infos), "zipinfo lists %d entries" % len(blocks))
for block, info in zip(blocks, infos):
    for line in ("compression method:                             deflated",
                 "compression sub-type (deflation):               normal",
                 "file security status:                           not encrypted",
                 "extended local header:                          no",
                 "version of encoding software:                   2.0",
                 "minimum software version required to extract:   2.0",
                 "file system or operating system of origin:      MS-DOS, OS/2 or NT FAT",
                 "length of extra field:                          0 bytes",
                 "MS-DOS file attributes (00 hex):                none"):
        check(line in block, "zipinfo, %s: no line %r" % (info.filename, line))
    # Shown as UTF-8 only because bit 11 is set; without it zipinfo decodes code page 437.
    check("\n  %s\n" % info.filename in block, "zipinfo shows the name differently: " +
          info.filename)

text = manifest.decode("utf-8")
stamp = re.search(r'"createdAt": "(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"', text)
check(stamp is not None, "createdAt form")
text = text.replace(stamp.group(1), "*", 1)
expected_text = serialise(expected_manifest)
if text != expected_text:
    import difflib
    sys.stderr.writelines(difflib.unified_diff(expected_text.splitlines(True),
                                               text.splitlines(True), "expected", "written"))
    fail("manifest.json differs")
check(not manifest.startswith(b"\xef\xbb\xbf"), "byte-order mark")
umlauts = any(ord(c) > 127 for s in sessions for c in s["title"])
check(umlauts, "the demo should carry titles with umlauts")
print("%d entries, %d sessions, %d memories: all checks passed" % (
    len(infos), len(sessions), len(expected_manifest["memories"])))
