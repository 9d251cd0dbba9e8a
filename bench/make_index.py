#!/usr/bin/env python3
"""Writes a realistic 10,000-line index: home-directory trees of projects,
documents and media, paths in the index format (backslashes).
  make_index.py OUT MATCHES   -- MATCHES entries are named *invoices*"""
import random
import sys

out, matches = sys.argv[1], int(sys.argv[2])
rng = random.Random(42)
tops = ["projects", "Documents", "Music", "Pictures", "src", ".config", "work", "Downloads"]
mids = ["client-portal", "kernel", "notes", "2019", "2020", "2021", "thesis", "website",
        "backup", "photos", "tools", "vendor", "node_modules", "assets", "build", "lib"]
leaves = ["src", "include", "test", "docs", "images", "css", "js", "old", "tmp", "data",
          "scripts", "fixtures", "locale", "icons", "templates", "migrations"]
lines = []
while len(lines) < 10000 - matches:
    depth = rng.randint(1, 5)
    parts = ["home", "mara", rng.choice(tops)]
    parts += [rng.choice(mids) + (str(rng.randint(1, 99)) if rng.random() < 0.3 else "")
              for _ in range(depth)]
    parts.append(rng.choice(leaves))
    lines.append("\\" + "\\".join(parts))
for i in range(matches):
    lines.insert(rng.randrange(len(lines)), "\\home\\mara\\Documents\\tax\\%d\\invoices" % (2019 + i))
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
