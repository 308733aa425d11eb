#!/usr/bin/env bash
# Each folder of src/ is one CMake target; a source may include headers of its own folder and of
# the targets its target links (directly or through them), nothing else. A header that compiles
# only because some other library happens to put src/ on the include path is a dependency nobody
# declared, and it breaks the day the two are linked differently. Reads the link graph from CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S . -B "$build" -G Ninja -DZENTREL_BUILD_BENCH=OFF --graphviz="$build/deps.dot" >/dev/null
python3 - "$build/deps.dot" <<'PY'
import os, re, sys

dot = open(sys.argv[1]).read()
names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', dot))
links = {}
for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', dot):
    links.setdefault(names[a], set()).add(names[b])

# folder -> target, from each CMakeLists.txt under src/
folders = {}
for root, _, files in os.walk("src"):
    if "CMakeLists.txt" in files:
        m = re.search(r'add_(?:library|executable)\(\s*([A-Za-z0-9_-]+)', open(os.path.join(root, "CMakeLists.txt")).read())
        if m:
            folders[os.path.relpath(root, "src")] = m.group(1)

def owner(path):  # the target whose folder holds `path` (relative to src/)
    parts = os.path.dirname(path).split("/")
    while parts:
        if "/".join(parts) in folders:
            return folders["/".join(parts)]
        parts.pop()
    return None

def closure(target):
    seen, todo = set(), [target]
    while todo:
        t = todo.pop()
        for d in links.get(t, ()):
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen

allowed = {t: closure(t) | {t} for t in folders.values()}
bad = []
for root, _, files in os.walk("src"):
    for f in files:
        if not f.endswith((".h", ".cpp")):
            continue
        path = os.path.join(root, f)
        me = owner(os.path.relpath(path, "src"))
        if not me:
            continue
        for n, line in enumerate(open(path, encoding="utf-8"), 1):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not m or not os.path.exists(os.path.join("src", m.group(1))):
                continue
            them = owner(m.group(1))
            if them and them not in allowed[me]:
                bad.append(f"{path}:{n}: {me} includes {m.group(1)} of {them}, which it does not link")
if bad:
    print("\n".join(bad))
    print(f"check-includes: {len(bad)} include(s) of libraries the target does not declare")
    sys.exit(1)
print("check-includes: every include is of a declared dependency")
PY
