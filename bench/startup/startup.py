#!/usr/bin/env python3
"""Measures the app's start: shared libraries loaded, `zentrel --version`, and a headless start
to the first frame of the start-up scene (time and peak memory, medians).

    bench/startup/startup.py [--runs 10] [LABEL=]PATH-TO-zentrel ...

Several builds given at once are measured in the same run, their runs interleaved, so that a
busy machine weighs on each alike ("before=/tmp/old/zentrel after=build/default/src/app/zentrel").
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "first-frame.script")
# Libraries the app must never bring in: heavy trees that came with OpenCV's video and picture
# modules, and database clients (SQLite belongs to the demo backend, not the app).
FORBIDDEN = re.compile(r"gst|gdal|hdf5|poppler|libpq|mysql|mariadb|odbc|sqlite|gphoto", re.I)


def environment(work):
    env = dict(os.environ)
    env.update({
        "SDL_VIDEODRIVER": "offscreen",
        "SDL_AUDIODRIVER": "dummy",
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        # Nothing listens there: the start must not wait for a backend.
        "ZENTREL_REST_HOST": "http://127.0.0.1:9",
    })
    return env


def run(command, env):
    """Wall time in seconds and peak resident memory in MB of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {process.returncode}")
    return seconds, usage.ru_maxrss / 1024.0


def loaded_libraries(command, env):
    """Every shared library the dynamic loader opened during the run, dlopen'ed ones included."""
    env = dict(env, LD_DEBUG="files")
    result = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    names = set(re.findall(r"\bfile=(\S+)\s+\[\d+\];\s+(?:needed|dynamically loaded)", result.stderr))
    return sorted(names)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("apps", nargs="+", help="[LABEL=]path of a zentrel executable")
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    apps = []
    for spec in args.apps:
        label, _, path = spec.rpartition("=")
        apps.append((label or path, os.path.abspath(path)))

    with tempfile.TemporaryDirectory(prefix="zentrel-startup-") as work:
        env = environment(work)
        start = lambda app: [app, "--headless", "--script", SCRIPT, "--log-level", "warning"]
        results = {label: {"version": [], "start": []} for label, _ in apps}
        libraries = {label: loaded_libraries(start(app), env) for label, app in apps}
        for label, app in apps:  # one unmeasured start each: files in the page cache for all alike
            run(start(app), env)
        for _ in range(args.runs):
            for label, app in apps:
                results[label]["version"].append(run([app, "--version"], env))
                results[label]["start"].append(run(start(app), env))

    for label, _ in apps:
        print(f"{label}:")
        names = libraries[label]
        forbidden = [n for n in names if FORBIDDEN.search(n)]
        print(f"  shared libraries loaded (to the first frame): {len(names)}")
        print(f"  of them GStreamer/GDAL/HDF5/Poppler/database clients: {len(forbidden)}"
              + (f" ({', '.join(forbidden)})" if forbidden else ""))
        for name, what in (("version", "zentrel --version"), ("start", "headless start to the first frame")):
            seconds = statistics.median(s for s, _ in results[label][name])
            megabytes = statistics.median(m for _, m in results[label][name])
            print(f"  {what}: {seconds * 1000:.0f} ms, {megabytes:.0f} MB peak (median of {args.runs})")


if __name__ == "__main__":
    main()
