#!/usr/bin/env python3
"""Sign-in at catalogue scale: against the demo backend serving a generated catalogue of N
products (each with its own marker picture), the app signs in, opens the scanner and films
product 1. For each size, a first sign-in on a fresh device and a second one on the same device
(its marker cache kept), each reporting:

  menu        time from the sign-in call to the menu;
  searchable  time from the sign-in call until every marker is checked into the scanner;
  peak        the app's peak resident memory over the whole road, in MB.

    bench/signin/signin.py [--products 8,1000,10000] [--runs 1] ZENTREL ZENTREL-BACKEND

Times come from the app's own log (its lines carry milliseconds); the scripted road must pass
(the filmed product reaches its play hint), or the run fails.
"""
import argparse
import datetime
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST = os.path.join(HERE, "first-sign-in.script")
LATER = os.path.join(HERE, "later-sign-in.script")
STAMP = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\]")
MARKS = {
    "start": re.compile(r"Making call to: \S*/oauth/v2/token"),
    "menu": re.compile(r"Signed in: the menu shows"),
    "searchable": re.compile(r"Every marker is searchable"),
}


def start_backend(backend, work, products):
    log = open(os.path.join(work, "backend.log"), "w")
    process = subprocess.Popen([backend, "--port", "0", "--db", os.path.join(work, "backend.db"),
                                "--generate-products", str(products), "--password-hashing", "min", "--quiet"],
                               stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        with open(log.name) as text:
            found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", text.read())
        if found:
            return process, int(found.group(1))
        if process.poll() is not None:
            sys.exit(f"the backend exited: {open(log.name).read()}")
        time.sleep(0.05)
    process.kill()
    sys.exit("the backend did not listen within 60 s")


def marks(log_file):
    """Seconds from the sign-in call to the menu and to every marker searchable."""
    found = {}
    with open(log_file, errors="replace") as text:
        for line in text:
            stamp = STAMP.match(line)
            if not stamp:
                continue
            for name, pattern in MARKS.items():
                if name not in found and pattern.search(line):
                    found[name] = datetime.datetime.strptime(stamp.group(1), "%Y-%m-%d %H:%M:%S.%f")
    missing = [name for name in MARKS if name not in found]
    if missing:
        sys.exit(f"{log_file} lacks {missing}")
    start = found["start"]
    return (found["menu"] - start).total_seconds(), (found["searchable"] - start).total_seconds()


def run_app(app, script, work, port, label):
    env = dict(os.environ)
    env.update({
        "SDL_VIDEODRIVER": "offscreen",
        "SDL_AUDIODRIVER": "dummy",
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        "ZENTREL_REST_HOST": f"http://127.0.0.1:{port}",
    })
    log_file = os.path.join(work, f"{label}.log")
    command = [app, "--headless", "--script", script, "--log-file", log_file, "--run-for", "900",
               "--camera", "synthetic:1"]
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        with open(log_file, errors="replace") as text:
            tail = text.readlines()[-30:]
        sys.exit(f"{label}: the app exited with {code}; the log ends:\n{''.join(tail)}")
    menu, searchable = marks(log_file)
    return menu, searchable, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("backend")
    parser.add_argument("--products", default="8,1000,10000")
    parser.add_argument("--runs", type=int, default=1, help="devices per size (medians are reported)")
    parser.add_argument("--keep", action="store_true", help="keep the work folders (logs) and name them")
    args = parser.parse_args()
    sizes = [int(n) for n in args.products.split(",")]

    print(f"{'products':>9} {'sign-in':>8} {'menu s':>8} {'searchable s':>13} {'peak MB':>8}")
    for products in sizes:
        results = {"first": [], "second": []}
        for device in range(args.runs):
            work = tempfile.mkdtemp(prefix=f"zentrel-signin-{products}-")
            backend, port = start_backend(os.path.abspath(args.backend), work, products)
            try:
                results["first"].append(run_app(os.path.abspath(args.app), FIRST, work, port, f"first-{device}"))
                results["second"].append(run_app(os.path.abspath(args.app), LATER, work, port, f"second-{device}"))
            finally:
                backend.terminate()
                backend.wait()
            if args.keep:
                print(f"# logs in {work}")
            else:
                subprocess.run(["rm", "-rf", work])
        for label, figures in results.items():
            menu = statistics.median(f[0] for f in figures)
            searchable = statistics.median(f[1] for f in figures)
            peak = statistics.median(f[2] for f in figures)
            print(f"{products:>9} {label:>8} {menu:>8.2f} {searchable:>13.2f} {peak:>8.0f}", flush=True)


if __name__ == "__main__":
    main()
