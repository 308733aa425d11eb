#!/usr/bin/env python3
"""Exit 0 when every failed test in a CTest JUnit file failed only because LeakSanitizer's own
tracer crashed at the process's exit, 1 otherwise (or when nothing failed that way).

That crash ("Tracer caught signal 11" then "LeakSanitizer has encountered a fatal error") is a
fault of the sanitizer runtime on a busy machine, not a leak report: the test's own checks have
all run by then. Any other failure, or a leak report, must stand."""
import sys
import xml.etree.ElementTree as ET

TRACER_CRASH = "LeakSanitizer has encountered a fatal error"
OTHER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer: detected", "runtime error:", "[  FAILED  ]")


def main(path):
    failed = 0
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
            continue
        failed += 1
        out = "".join(case.findtext(tag) or "" for tag in ("system-out", "system-err"))
        failure = case.find("failure")
        if failure is not None:
            out += (failure.get("message") or "") + (failure.text or "")
        if TRACER_CRASH not in out or any(r in out for r in OTHER_REPORTS):
            print(f"{case.get('name')}: a real failure", file=sys.stderr)
            return 1
        print(f"{case.get('name')}: LeakSanitizer's tracer crashed at exit; running it again", file=sys.stderr)
    return 0 if failed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
