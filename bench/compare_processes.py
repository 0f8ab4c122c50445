#!/usr/bin/env python3
"""Runs commands in turn, one round after another, and compares what each costs.

Usage: compare_processes.py [--wall] ROUNDS MEDIA_SECONDS X_SERVER_PID TITLE NAME COMMAND [NAME COMMAND ...]

Every round runs each command once, in the order given, so that a machine whose speed drifts
weighs on all of them alike. For each run it takes the command's CPU time (user + system, from
the kernel's own accounting of the finished process and its children) and its peak resident
memory, and, when X_SERVER_PID is not 0, the CPU time the X server spent meanwhile, which a
program that shows a window makes it spend. It prints each run, then per command the median
CPU milliseconds per second of media (X server included) and the median peak RSS, then the
median of the per-round ratios of the first command (Lumora's) to each of the others. With
--wall (for work that runs as fast as it can rather than in real time) it also takes each
run's wall time, and gives its medians, the times real time and the ratios of wall time too. A
command whose program is not installed is skipped.
"""
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time


def server_seconds(pid):
    """CPU seconds the X server has run, to the nanosecond (its threads' schedstat)."""
    if pid == 0:
        return 0.0
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
            total += int(stat.read().split()[0])
    return total / 1e9


def run_once(command, server):
    before = server_seconds(server)
    started = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    shown = server_seconds(server) - before
    return usage.ru_utime + usage.ru_stime + shown, usage.ru_maxrss, wall


def main():
    arguments = sys.argv[1:]
    wall_too = arguments[0] == "--wall"
    if wall_too:
        arguments = arguments[1:]
    rounds, seconds, server, title = int(arguments[0]), float(arguments[1]), int(arguments[2]), arguments[3]
    pairs = arguments[4:]
    commands = []
    for name, line in zip(pairs[0::2], pairs[1::2]):
        words = shlex.split(line)
        program = words[0] if words[0] not in ("env", "setpriv") else next(w for w in words[1:] if "=" not in w and not w.startswith("-"))
        if shutil.which(program) is None and not os.path.exists(program):
            print(f"{title}: {name} is not installed: skipped")
            continue
        commands.append((name, words))
    costs = {name: [] for name, _ in commands}
    memory = {name: [] for name, _ in commands}
    walls = {name: [] for name, _ in commands}
    for round_number in range(1, rounds + 1):
        for name, words in commands:
            cpu, rss, wall = run_once(words, server)
            costs[name].append(cpu / seconds * 1000)
            memory[name].append(rss / 1024)
            walls[name].append(wall)
            timed = f", {wall:.2f} s wall" if wall_too else ""
            print(f"{title}, run {round_number}: {name}: {costs[name][-1]:.1f} ms CPU per media s{timed}, "
                  f"peak RSS {memory[name][-1]:.0f} MB")
    print(f"{title}, median of {rounds} run(s):")
    for name, _ in commands:
        wall = statistics.median(walls[name])
        timed = f"  {wall:6.2f} s wall ({seconds / wall:5.1f}x real time)" if wall_too else ""
        print(f"  {name:<34} {statistics.median(costs[name]):8.1f} ms CPU per media s{timed}  "
              f"{statistics.median(memory[name]):7.0f} MB peak RSS")
    if not commands:
        return
    first = commands[0][0]
    for name, _ in commands[1:]:
        ratio = lambda values: statistics.median(a / b for a, b in zip(values[first], values[name]))
        timed = f"wall {ratio(walls):.2f}, " if wall_too else ""
        print(f"  {first} / {name}: {timed}CPU {ratio(costs):.2f}, peak RSS {ratio(memory):.2f}")


if __name__ == "__main__":
    main()
