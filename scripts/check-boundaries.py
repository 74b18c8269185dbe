#!/usr/bin/env python3
"""Each folder includes only what its target links.

Reads the targets, their sources and their link dependencies from CMake's file API in a
configured build folder, maps every quoted include to the area that owns the included file,
and fails when a file includes a header of an area its target does not link (a back edge).
The link-farm include roots already stop most such includes at compile time; this check
also catches the ones that slip past them: paths relative to the including file, headers
no source list names, and anything in the engine base reaching into game/.

usage: scripts/check-boundaries.py BUILD_DIR
"""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
AREA = re.compile(r'vesk_area\(\s*(\w+)\s+([\w/]+)\s*\)')
ENGINE_FOLDER = "libs/zynlib/source"


def file_api_targets(build):
    query = os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2")
    os.makedirs(os.path.dirname(query), exist_ok=True)
    open(query, "a").close()
    subprocess.run(["cmake", "-S", ROOT, "-B", build], check=True, stdout=subprocess.DEVNULL)
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = max(f for f in os.listdir(reply) if f.startswith("index-"))
    with open(os.path.join(reply, index)) as f:
        codemodel = next(o for o in json.load(f)["objects"] if o["kind"] == "codemodel")
    with open(os.path.join(reply, codemodel["jsonFile"])) as f:
        config = json.load(f)["configurations"][0]
    targets = {}
    for ref in config["targets"]:
        with open(os.path.join(reply, ref["jsonFile"])) as f:
            t = json.load(f)
        targets[t["id"]] = t
    return targets


def area_folders():
    """Target name -> source folder (relative to the root) of each area that owns headers."""
    folders = {"zynlib": ENGINE_FOLDER}
    for base, _, files in os.walk(os.path.join(ROOT, "game")):
        if "CMakeLists.txt" in files:
            with open(os.path.join(base, "CMakeLists.txt")) as f:
                for target, folder in AREA.findall(f.read()):
                    folders[target] = "game/" + folder
    return folders


def owner(path, folders):
    """The area whose folder holds path (the deepest one), or None for files of no area."""
    rel = os.path.relpath(path, ROOT)
    best = None
    for target, folder in folders.items():
        if rel == folder or rel.startswith(folder + "/"):
            if best is None or len(folder) > len(folders[best]):
                best = target
    return best


def resolve(include, including, folders):
    """The file an include names: beside the including file first, then under each area root."""
    here = os.path.join(os.path.dirname(including), include)
    if os.path.isfile(here):
        return os.path.realpath(here)
    for target, folder in folders.items():
        root = os.path.join(ROOT, ENGINE_FOLDER) if target == "zynlib" else os.path.join(ROOT, "game")
        candidate = os.path.join(root, include)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    targets = file_api_targets(build)
    folders = area_folders()
    name_of = {tid: t["name"] for tid, t in targets.items()}

    def links(tid, seen=None):
        seen = set() if seen is None else seen
        for dep in targets[tid].get("dependencies", []):
            if dep["id"] not in seen:
                seen.add(dep["id"])
                links(dep["id"], seen)
        return seen

    # Which targets each file is built into: by the source lists, else by its area's folder.
    users = {}
    for tid, t in targets.items():
        closure = {name_of[d] for d in links(tid)} | {t["name"]}
        for s in t.get("sources", []):
            path = os.path.realpath(os.path.join(ROOT, s["path"]))
            if path.startswith(ROOT + "/") and "/build/" not in path:
                users.setdefault(path, []).append((t["name"], closure))
    by_name = {t["name"]: tid for tid, t in targets.items()}
    for folder_root in ("game", "libs", "tests", "tools", "bench", "fuzz"):
        for base, _, files in os.walk(os.path.join(ROOT, folder_root)):
            for name in files:
                path = os.path.realpath(os.path.join(base, name))
                if name.endswith((".h", ".hpp", ".inl", ".def")) and path not in users:
                    area = owner(path, folders)
                    if area in by_name:
                        tid = by_name[area]
                        users[path] = [(area, {name_of[d] for d in links(tid)} | {area})]

    faults = []
    checked = 0
    for path, uses in sorted(users.items()):
        if not os.path.isfile(path):
            continue
        with open(path, errors="replace") as f:
            text = f.read()
        for include in INCLUDE.findall(text):
            target_file = resolve(include, path, folders)
            if target_file is None:
                continue
            area = owner(target_file, folders)
            if area is None:
                continue
            checked += 1
            for user, closure in uses:
                if area not in closure:
                    faults.append(f"{os.path.relpath(path, ROOT)}: includes \"{include}\" of area "
                                  f"'{area}', but target '{user}' does not link it (links: "
                                  f"{', '.join(sorted(c for c in closure if c in folders)) or 'none'})")

    for fault in sorted(set(faults)):
        print(f"check-boundaries: {fault}")
    if faults:
        print(f"check-boundaries: {len(set(faults))} include(s) against the layering; link the area "
              f"or move the code below it")
        return 1
    print(f"check-boundaries: {checked} includes in {len(users)} files follow the link graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
