#!/usr/bin/env python3
"""Fails on an include across the one-way dependency rule.

Every target compiles with the project root on its include path, so the compiler lets any
component include any header. The rule itself is in the CMakeLists.txt files: a component
(a folder whose CMakeLists.txt makes a library or a program) may include its own headers,
the public headers (those outside `detail/`) of the components it links, and the headers of
the outside libraries it links (Qt, SDL2, FFmpeg, xcb, Xlib), each as far as CMake passes the link
on. This script reads that graph from CMake and checks every #include of every component.
tests/ and bench/ may include every layer and are not checked.

Usage: check_includes.py BUILD_DIRECTORY (a configured build of this tree).
"""
import os
import re
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNCHECKED = ("tests", "bench", "build")
SOURCE_ENDINGS = (".h", ".cpp")

NODE = re.compile(r'"(node\d+)" \[ label = "([^"]*)"')
EDGE = re.compile(r'"(node\d+)" -> "(node\d+)"(?: \[ (?:label = "[^"]*", )?style = (\w+) \])?')
TARGET = re.compile(r"^\s*add_(?:library|executable)\(\s*([\w.+-]+)", re.MULTILINE)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)

# The outside libraries: their name, their headers (by the first part of the path, or for Qt
# the name), and the library a component must link to include them.
OUTSIDE = [
    ("Qt", re.compile(r"^Q[A-Za-z]*$|^Qt[A-Za-z]*/"), re.compile(r"^Qt6::")),
    ("SDL2", re.compile(r"^SDL2/"), re.compile(r"/libSDL2[-.]")),
    ("xcb", re.compile(r"^xcb/"), re.compile(r"/libxcb[-.]")),
    ("libass", re.compile(r"^ass/"), re.compile(r"/libass\.")),
    ("Xlib", re.compile(r"^X11/"), re.compile(r"/libX11[-.]")),
]
for ffmpeg in ("avcodec", "avformat", "avutil", "swresample", "swscale"):
    OUTSIDE.append(("lib" + ffmpeg, re.compile("^lib%s/" % ffmpeg), re.compile(r"/lib%s\." % ffmpeg)))


def target_graph(build):
    """The targets' links as {name: [(linked, private)]}, read from CMake's graphviz output."""
    with tempfile.TemporaryDirectory() as scratch:
        dot = os.path.join(scratch, "targets.dot")
        subprocess.run(["cmake", "--graphviz=" + dot, build], check=True, stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as file:
            text = file.read()
    names = dict(NODE.findall(text))
    links = {}
    for source, linked, style in EDGE.findall(text):
        if source in names and linked in names:
            links.setdefault(names[source], []).append((names[linked], style == "dotted"))
    return links


def reachable(links, target):
    """What `target` may include from: its links, and what they pass on (not their private links)."""
    seen = set()
    stack = [name for name, _ in links.get(target, [])]
    while stack:
        name = stack.pop()
        if name in seen:
            continue
        seen.add(name)
        stack.extend(linked for linked, private in links.get(name, []) if not private)
    return seen


def components():
    """{folder relative to the top: target name} for every folder that makes one target."""
    found = {}
    for folder, subfolders, files in os.walk(TOP):
        relative = os.path.relpath(folder, TOP)
        subfolders[:] = [s for s in subfolders if not s.startswith(".") and os.path.normpath(os.path.join(relative, s)).split(os.sep)[0] not in UNCHECKED]
        if "CMakeLists.txt" not in files or relative == ".":
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as file:
            targets = TARGET.findall(file.read())
        if targets:
            found[relative] = targets[0]
    return found


def owner(path, folders):
    """The component folder that holds `path`, or None."""
    best = None
    for folder in folders:
        if (path + "/").startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def violations(folder, target, folders, links):
    allowed = reachable(links, target)
    allowed_folders = {f for f, t in folders.items() if t in allowed}
    for directory, subfolders, files in os.walk(os.path.join(TOP, folder)):
        subfolders[:] = [s for s in subfolders if owner(os.path.relpath(os.path.join(directory, s), TOP), folders) == folder]
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as file:
                text = file.read()
            for kind, header in INCLUDE.findall(text):
                problem = check(kind, header, folder, folders, allowed, allowed_folders)
                if problem:
                    yield "%s: #include %s: %s" % (os.path.relpath(path, TOP), header, problem)


def check(kind, header, folder, folders, allowed, allowed_folders):
    if kind == '"':
        if not os.path.exists(os.path.join(TOP, header)):
            return None
        included = owner(header, folders)
        if included is None or included == folder:
            return None
        if "/detail/" in "/" + header[len(included) :]:
            return "a private header of " + included
        if included not in allowed_folders:
            return "%s does not link %s" % (folder, included)
        return None
    for name, headers, library in OUTSIDE:
        if headers.search(header) and not any(library.search(linked) for linked in allowed):
            return "%s does not link %s" % (folder, name)
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    links = target_graph(sys.argv[1])
    folders = components()
    problems = [p for folder, target in sorted(folders.items()) for p in violations(folder, target, folders, links)]
    for problem in problems:
        print(problem)
    if problems:
        sys.exit("%d includes across the dependency rule" % len(problems))
    print("Includes follow the dependency rule in %d components." % len(folders))


if __name__ == "__main__":
    main()
