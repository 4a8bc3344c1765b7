#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
"""The include graph of the product's sources as a test.

Reads the `#include "..."` lines of every C++ file in the folders of the layer table of
docs/development.md (its "Layers" section) and fails on:
- an include from a folder to one of a higher layer, or to another folder of its own layer
  (folders of one layer are peers, which never include each other);
- an include of a file outside those folders (the tests', for instance);
- a cycle between rooms, a room being a header and its source of the same base name in the
  same folder (numeric/extended.h and numeric/extended.cpp are one room).
The table is the only place the order is written, so the document and the test cannot differ.

    tests/include_graph.py SOURCE_DIR
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LAYER_ROW = re.compile(r"^\|\s*(\d+)\s*\|([^|]*)\|")
FOLDER = re.compile(r"`([A-Za-z0-9_]+)/`")


def read_layers(doc_path):
    """{folder: layer number} from the table of the "Layers" section."""
    layers = {}
    in_section = False
    with open(doc_path, encoding="utf-8") as doc:
        for line in doc:
            if line.startswith("## "):
                in_section = line.strip() == "## Layers"
                continue
            match = LAYER_ROW.match(line) if in_section else None
            if match:
                for folder in FOLDER.findall(match.group(2)):
                    if folder in layers:
                        sys.exit(f"{doc_path}: {folder}/ is in two layers")
                    layers[folder] = int(match.group(1))
    if len(set(layers.values())) < 2:
        sys.exit(f"{doc_path}: no table of layers found in its Layers section")
    return layers


def room_of(path):
    return os.path.splitext(path)[0]


def strongly_connected(graph):
    """The components of more than one room, by Tarjan's algorithm (iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph.get(successor, ())))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: include_graph.py SOURCE_DIR")
    root = sys.argv[1]
    layers = read_layers(os.path.join(root, "docs", "development.md"))

    sources = []
    for folder in sorted(layers):
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    sources.append(os.path.relpath(os.path.join(directory, name), root))

    findings = []
    graph = {}  # room -> {room: "file:line" of one include making the edge}
    includes = 0
    for source in sorted(sources):
        here = source.split("/")[0]
        graph.setdefault(room_of(source), {})
        with open(os.path.join(root, source), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                includes += 1
                target = match.group(1)
                where = f"{source}:{number}: {target}"
                there = target.split("/")[0]
                if there not in layers or not os.path.isfile(os.path.join(root, target)):
                    findings.append(f"{where}: outside the layers' folders")
                    continue
                if layers[there] > layers[here]:
                    findings.append(f"{where}: {here}/ (layer {layers[here]}) includes from "
                                    f"the higher layer {layers[there]}")
                elif layers[there] == layers[here] and there != here:
                    findings.append(f"{where}: {here}/ and {there}/ are peers (layer "
                                    f"{layers[here]}), which never include each other")
                if room_of(target) != room_of(source):
                    graph[room_of(source)].setdefault(room_of(target), f"{source}:{number}")

    for component in strongly_connected(graph):
        members = set(component)
        edges = [f"{graph[a][b]} ({a} -> {b})"
                 for a in component for b in sorted(graph[a]) if b in members]
        findings.append(f"a cycle between the rooms {', '.join(component)}: " +
                        "; ".join(edges))

    if findings:
        print("\n".join(findings))
        print(f"\ninclude graph: {len(findings)} findings")
        return 1
    order = " < ".join(
        ", ".join(f"{f}/" for f in sorted(layers) if layers[f] == n)
        for n in sorted(set(layers.values())))
    print(f"include graph: {includes} includes of {len(sources)} files in {len(graph)} rooms; "
          f"no cycle, none upward or between peers ({order})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
