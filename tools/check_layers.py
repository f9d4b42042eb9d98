#!/usr/bin/env python3
"""Checks that includes across the folders of src/ follow the layer picture
of the README: a folder includes only folders below it, except for the
references the design makes mutual, which are named here one by one.

Exit status 0 when every include fits; otherwise each offending include is
printed as "file: include" and the status is 1.
"""
import pathlib
import re
import sys

# Lowest first. Folders on one line form one layer and include each other.
LAYERS = [
    {"platform"},
    {"instruments"},
    {"model", "library"},
    {"settings"},
    {"compose"},
    {"perform"},
    {"views"},
    {"host"},
]

# Includes that point up a layer, which the design needs: an instrument owns
# its libraries and its sounds span notes of the note table.
ALLOWED_UPWARD = {
    ("instruments", "library/factory.h"),
    ("instruments", "library/swar.h"),
    ("instruments", "library/swar_manager.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.MULTILINE)


def rank(folder):
    for index, layer in enumerate(LAYERS):
        if folder in layer:
            return index
    return None


def main(source):
    src = pathlib.Path(source) / "src"
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc"):
            continue
        relative = path.relative_to(src)
        folder = relative.parts[0]
        text = path.read_text(encoding="utf-8")
        for target, header in INCLUDE.findall(text):
            if folder == "platform" and target != "platform":
                problems.append(f"{relative}: {target}/{header} (the platform includes nothing of ours)")
                continue
            if target == "host" and folder != "host":
                problems.append(f"{relative}: {target}/{header} (only the host includes the host)")
                continue
            mine, theirs = rank(folder), rank(target)
            if mine is None or theirs is None:
                problems.append(f"{relative}: {target}/{header} (a folder the layer picture does not name)")
            elif theirs > mine and (folder, f"{target}/{header}") not in ALLOWED_UPWARD:
                problems.append(f"{relative}: {target}/{header} (points up from {folder} to {target})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent))
