#!/usr/bin/env python3
"""clang-tidy over the given files, a few at a time, with one parse per build target.

clang-tidy's cost is matching over the system headers, once per parse, and every file of a
target is compiled with the same flags. So each target's files are checked as one unit,
BUILD/lint/<target>.cpp, that includes them by absolute path (the header filter still sees
platform/, game/, ...): the same checks over the same code, four to five times faster. When
two files of a unit define the same file-local name, the unit is split before the second one
and tried again; a unit that still does not compile is checked file by file, where a real
compile error shows as it would alone.
  tidy.py [--per-file] BUILD FILE...     exit 1 when clang-tidy reports anything
"""
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys


def target_of(args):
    """The target a command builds for: CMake's <target>.dir in the object's path."""
    out = args[args.index("-o") + 1] if "-o" in args else ""
    for part in out.split("/"):
        if part.endswith(".dir"):
            return part[: -len(".dir")]
    return "unit"


def shared_flags(args, source):
    """The command without its output and its input: what the files of a target share."""
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a not in ("-c", source):
            kept.append(a)
    return tuple(kept)


def read_groups(build, files):
    wanted = {os.path.realpath(f) for f in files}
    groups = {}
    for e in json.load(open(os.path.join(build, "compile_commands.json"))):
        source = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if source not in wanted:
            continue
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        key = (target_of(args), e["directory"], shared_flags(args, e["file"]))
        groups.setdefault(key, []).append(source)
        wanted.discard(source)
    if wanted:
        sys.exit(f"tidy: not in {build}/compile_commands.json: {' '.join(sorted(wanted))}")
    return [(t, d, f, sorted(s)) for (t, d, f), s in groups.items()]


def tidy(file, commands):
    """clang-tidy on one file: its exit status and what it printed, less the counts of
    suppressed warnings. CI builds with -Werror; the compiler's own warnings are not the
    lint's business."""
    run = subprocess.run(["clang-tidy", "-p", commands, "--quiet", "--extra-arg=-Wno-error", file],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    counts = re.compile(r"^\d+ warnings?( and \d+ errors?)? generated\.$")
    out = "".join(l for l in run.stdout.splitlines(True) if not counts.match(l.strip()))
    return run.returncode, out


def first_clash(out, sources):
    """The index of the member where a unit first fails to compile, or None."""
    for m in re.finditer(r"^(.*?):\d+:\d+: error: .*\[clang-diagnostic-error\]", out, re.M):
        path = os.path.realpath(m.group(1))
        if path in sources:
            return sources.index(path)
        return None
    return None


class Units:
    def __init__(self, build):
        self.out = os.path.join(os.path.realpath(build), "lint")
        shutil.rmtree(self.out, ignore_errors=True)
        self.count = 0

    def add(self, target, directory, flags, sources):
        self.count += 1
        # Each unit has a folder and a compile database of its own: clang-tidy reads its
        # database while others are being written.
        folder = os.path.join(self.out, str(self.count))
        os.makedirs(folder, exist_ok=True)
        unit = os.path.join(folder, f"{target}.cpp")
        with open(unit, "w") as f:
            f.writelines(f'#include "{s}"  // NOLINT(bugprone-suspicious-include)\n'
                         for s in sources)
        with open(os.path.join(folder, "compile_commands.json"), "w") as f:
            json.dump([{"directory": directory, "file": unit,
                        "arguments": list(flags) + ["-c", unit]}], f, indent=1)
        return unit, folder


def main():
    args = sys.argv[1:]
    per_file = args[:1] == ["--per-file"]
    if per_file:
        args = args[1:]
    build, files = args[0], args[1:]
    jobs = len(os.sched_getaffinity(0))
    failed = False
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        if per_file:
            print(f"lint: clang-tidy on {len(files)} files, one by one", flush=True)
            singles = [(f, build) for f in files]
        else:
            groups = read_groups(build, files)
            print(f"lint: clang-tidy on {len(files)} files, as {len(groups)} units (one a target)",
                  flush=True)
            units, singles = Units(build), []
            # Unit jobs, largest first so that the pool does not end on a big one alone.
            pending = {}
            def submit(group):
                pending[pool.submit(tidy, *units.add(*group))] = group
            for g in sorted(groups, key=lambda g: -len(g[3])):
                submit(g)
            while pending:
                done, _ = concurrent.futures.wait(pending,
                                                  return_when=concurrent.futures.FIRST_COMPLETED)
                for job in done:
                    target, directory, flags, sources = pending.pop(job)
                    status, out = job.result()
                    if "[clang-diagnostic-error]" not in out:
                        print(out, end="", flush=True)
                        failed |= status != 0
                        continue
                    at = first_clash(out, sources)
                    if at:
                        submit((target, directory, flags, sources[:at]))
                        submit((target, directory, flags, sources[at:]))
                    else:
                        print(f"lint: {target}'s files do not compile together; one by one",
                              flush=True)
                        singles += [(s, build) for s in sources]
        for status, out in pool.map(lambda s: tidy(*s), singles):
            print(out, end="", flush=True)
            failed |= status != 0
    sys.exit(1 if failed else 0)


main()
