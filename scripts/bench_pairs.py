#!/usr/bin/env python3
"""Measures two commands as interleaved pairs, for the benchmarks in scripts/bench.d.

On a machine shared with other work one run says little: the same export took 0.69x, 1.40x and
1.11x of its peer in three runs. So the program (A) and its peer (B) run by turns: one warm-up of
each, then A B A B ... for the given number of pairs, and each pair gives the ratio A/B of wall
time and of CPU time. Load that comes and goes then hits both sides of a pair alike; the median
over the pairs and their range are printed.

Each command is a shell string run by bash (with pipefail) under GNU time -v, its output kept
and shown only when it fails. CPU time is user + system time of the whole process tree (what
GNU time reports). A side marked as running under Wine also gets the CPU time of the wineserver
(of $WINEPREFIX) during its run, read from /proc/<pid>/stat before and after: the server does
much of a Wine program's file-system work, and GNU time does not count it since it is no child
of the run. Peak RSS is GNU time's maximum resident set size: of the largest single process.

A side's PREPARE command runs before each of its runs and is not timed (removing the previous
run's output, an empty target tree).

Usage: bench_pairs.py --title TEXT --pairs N
         --program-name NAME --program COMMAND [--program-prepare COMMAND] [--program-wine]
         --peer-name NAME --peer COMMAND [--peer-prepare COMMAND] [--peer-wine]
         [--goal-wall X] [--goal-cpu X] [--pin-wineserver CORE] [--summary FILE]
--summary writes the medians as shell assignments (program_wall=..., peer_rss_kb=...,
wall_ratio=...), for the calling script's further figures. --pin-wineserver keeps the wineserver
on CORE during the runs (a comparison on one core: the server's work then competes for that core
as the kernel's work of a native program would), and gives it its cores back at the end.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def wineserver_pid():
    """The wineserver of $WINEPREFIX: its working folder is Wine's server folder of that prefix,
    named server-DEV-INODE (device and inode of the prefix, in hex) in a temporary folder."""
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        return None
    st = os.stat(prefix)
    folder = "server-%x-%x" % (st.st_dev, st.st_ino)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/comm" % pid) as f:
                if not f.read().startswith("wineserver"):
                    continue
            if os.path.basename(os.readlink("/proc/%s/cwd" % pid)) == folder:
                return int(pid)
        except OSError:
            continue
    return None


def process_cpu(pid):
    """User + system seconds of a running process so far (fields 14 and 15 of its stat)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


class Side:
    def __init__(self, name, command, prepare, wine):
        self.name, self.command, self.prepare, self.wine = name, command, prepare, wine
        self.runs = []  # (wall s, CPU s incl. the wineserver's, peak RSS kB, wineserver's CPU s)


def shell(command, log):
    return subprocess.run(["bash", "-o", "pipefail", "-c", command], stdin=subprocess.DEVNULL,
                          stdout=log, stderr=subprocess.STDOUT).returncode


def run_once(side, server, label, work):
    log_path = os.path.join(work, "run.log")
    timing = os.path.join(work, "time.txt")
    with open(log_path, "w") as log:
        if side.prepare and shell(side.prepare, log) != 0:
            fail(log_path, "preparing %s (%s)" % (side.name, label))
        server_before = process_cpu(server) if side.wine and server else 0.0
        start = time.monotonic()
        status = subprocess.run(
            ["/usr/bin/time", "-v", "-o", timing, "bash", "-o", "pipefail", "-c", side.command],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT).returncode
        wall = time.monotonic() - start
        server_cpu = process_cpu(server) - server_before if side.wine and server else 0.0
    if status != 0:
        fail(log_path, "%s (%s) failed (exit code %d)" % (side.name, label, status))
    text = open(timing).read()
    cpu = sum(float(re.search(r"%s time \(seconds\): ([\d.]+)" % kind, text).group(1))
              for kind in ("User", "System"))
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return wall, cpu + server_cpu, rss, server_cpu


def fail(log_path, message):
    sys.stderr.write(open(log_path, errors="replace").read())
    sys.stderr.write("bench_pairs.py: %s\n" % message)
    sys.exit(1)


def verdict(value, goal):
    if goal is None:
        return ""
    return "   goal <= %.2fx: %s" % (goal, "met" if value <= goal else "NOT met")


def pin(pid, cores):
    """Sets the CPU affinity of every thread of pid; returns the first thread's previous one."""
    tids = [int(t) for t in os.listdir("/proc/%d/task" % pid)]
    before = os.sched_getaffinity(tids[0])
    for tid in tids:
        os.sched_setaffinity(tid, cores)
    return before


def main():
    p = argparse.ArgumentParser(description="two commands measured as interleaved pairs")
    p.add_argument("--title", required=True)
    p.add_argument("--pairs", type=int, required=True)
    for side in ("program", "peer"):
        p.add_argument("--%s-name" % side, required=True)
        p.add_argument("--%s" % side, required=True)
        p.add_argument("--%s-prepare" % side)
        p.add_argument("--%s-wine" % side, action="store_true")
    p.add_argument("--goal-wall", type=float)
    p.add_argument("--goal-cpu", type=float)
    p.add_argument("--pin-wineserver", type=int)
    p.add_argument("--summary")
    a = p.parse_args()
    program = Side(a.program_name, a.program, a.program_prepare, a.program_wine)
    peer = Side(a.peer_name, a.peer, a.peer_prepare, a.peer_wine)
    server = wineserver_pid() if program.wine or peer.wine else None
    if (program.wine or peer.wine) and server is None:
        sys.exit("bench_pairs.py: no wineserver of %s runs" % os.environ.get("WINEPREFIX"))

    print("%s (one warm-up each, then %d pairs, taken by turns)" % (a.title, a.pairs), flush=True)
    if server:
        print("  CPU = user + system of the process tree (GNU time -v); under Wine plus the"
              " wineserver's (/proc/%d/stat), which GNU time does not count" % server, flush=True)
    restore = pin(server, {a.pin_wineserver}) if a.pin_wineserver is not None else None
    try:
        with tempfile.TemporaryDirectory() as work:
            for side in (program, peer):
                run_once(side, server, "warm-up", work)
            for n in range(1, a.pairs + 1):
                for side in (program, peer):
                    side.runs.append(run_once(side, server, "pair %d" % n, work))
    finally:
        if restore is not None:
            pin(server, restore)
    report(a, program, peer)


def report(a, program, peer):
    med = statistics.median
    walls = [x[0] / y[0] for x, y in zip(program.runs, peer.runs)]
    # GNU time counts in hundredths of a second; a run that shows none counts as one.
    cpus = [max(x[1], 0.01) / max(y[1], 0.01) for x, y in zip(program.runs, peer.runs)]
    width = max(len(program.name), len(peer.name), 10)
    print("  %-*s %9s %9s %6s %10s   (medians; peak RSS of its largest process)"
        % (width, "", "wall", "CPU", "cores", "peak RSS"))
    figures = {}
    for key, side in (("program", program), ("peer", peer)):
        wall, cpu = med(r[0] for r in side.runs), med(r[1] for r in side.runs)
        cores = med(r[1] / r[0] for r in side.runs)  # CPU / wall: the cores it kept busy
        rss = med(r[2] for r in side.runs)
        server = " (wineserver %.2f s of it)" % med(r[3] for r in side.runs) if side.wine else ""
        print("  %-*s %7.2f s %7.2f s %6.2f %7.1f MB%s"
              % (width, side.name, wall, cpu, cores, rss / 1024, server))
        figures.update({key + "_wall": wall, key + "_cpu": cpu, key + "_cores": cores,
                        key + "_rss_kb": int(rss)})
    for what, ratios, goal in (("wall", walls, a.goal_wall), ("CPU", cpus, a.goal_cpu)):
        print("  %-4s ratio %s / %s: median %.2fx (range %.2fx to %.2fx)%s"
              % (what, program.name, peer.name, med(ratios), min(ratios), max(ratios),
                 verdict(med(ratios), goal)))
    print("  pairs (wall ratio / CPU ratio): " +
          "  ".join("%.2f/%.2f" % (w, c) for w, c in zip(walls, cpus)), flush=True)
    figures.update({"wall_ratio": med(walls), "cpu_ratio": med(cpus)})
    if a.summary:
        with open(a.summary, "w") as f:
            f.writelines("%s=%s\n" % (k, v) for k, v in figures.items())


if __name__ == "__main__":
    main()
