#!/usr/bin/env python3
"""Every registered type is in its module's list.

A component, asset kind, content or load check, or event subscriber registers through a CW_REGISTER_* line
(or a cwRegisterEvents_ function) that only defines a function; the module's *Types.cpp must call
it, or the type is silently missing from content. This lists every one that no *Types.cpp calls and
exits 1 if there are any. Run from anywhere: python3 tools/type-lists.py
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
prefix = {"CW_REGISTER_COMPONENT": "cwRegisterComponent_", "CW_REGISTER_ASSET": "cwRegisterAsset_",
          "CW_CONTENT_CHECK": "cwRegisterCheck_", "CW_LOAD_CHECK": "cwRegisterLoadCheck_"}
macro = re.compile(r"^(CW_REGISTER_COMPONENT|CW_REGISTER_ASSET|CW_CONTENT_CHECK|CW_LOAD_CHECK)\((\w+)", re.M)
events = re.compile(r"^void (cwRegisterEvents_\w+)\(\)\s*\{", re.M)
call = re.compile(r"^\s+(cwRegister\w+)\(\);", re.M)

folders = ["engine", "game", "level", "track", "runner", "hand", "obstacles", "end", "ui", "events", "autoplay", "app"]
sources = [p for f in folders if (root / f).is_dir() for p in (root / f).rglob("*.cpp")]
called = set()
for lst in list(root.glob("*/*Types.cpp")) + list(root.glob("engine/*/*Types.cpp")):
    called.update(call.findall(lst.read_text(encoding="utf-8", errors="replace")))

missing = []
for src in sorted(sources):
    text = src.read_text(encoding="utf-8", errors="replace")
    names = [prefix[kind] + name for kind, name in macro.findall(text)] + events.findall(text)
    for name in names:
        if name not in called:
            missing.append(f"{src.relative_to(root)}: {name} is registered there but no *Types.cpp calls it")

for line in missing:
    print(line)
if missing:
    print(f"{len(missing)} registration(s) missing from the module lists: add each call to its folder's *Types.cpp")
    sys.exit(1)
print(f"every registration of {len(sources)} sources is in a module list")
