#!/usr/bin/env python3
"""Writes a 1,000,000-line index of home-directory trees (projects, venvs,
node_modules, build trees; 3 to 10 components, about 66 bytes a line) in
which about 34,000 lines end in one of 684 names holding "con".
  make_complete_index.py OUT"""
import random, sys
out = sys.argv[1]
rng = random.Random(7)
tops = ["projects", "Documents", "Music", "Pictures", "src", ".config", "work", "Downloads", ".local", ".cache"]
mids = ["client-portal", "kernel", "notes", "2019", "2020", "thesis", "website", "backup", "photos",
        "tools", "vendor", "node_modules", "assets", "build", "lib", "venv", "site-packages", "target",
        "debug", "packages", "modules", "app", "server", "web", "api", "core", "common", "utils"]
leaves = ["src", "include", "test", "docs", "images", "css", "js", "old", "tmp", "data", "scripts",
          "locale", "templates", "migrations", "bin", "share", "dist", "types", "fixtures"]
con = ["config", "Config", "console", "contrib", "connectors", "conftest", "controllers", "content",
       "contacts", "conda", "context", "convert"]
def name(pool, p):
    n = rng.choice(pool)
    return n + ("-" + str(rng.randint(1, 56)) if rng.random() < p else "")
seen = set()
lines = []
while len(lines) < 1000000:
    parts = ["home", "mara", rng.choice(tops)]
    parts += [name(mids, 0.4) for _ in range(rng.randint(2, 8))]
    parts.append(name(con, 0.8) if rng.random() < 0.034 else name(leaves, 0.3))
    p = "\\" + "\\".join(parts)
    if p not in seen:
        seen.add(p)
        lines.append(p)
lines.sort()
open(out, "w").write("".join(l + "\n" for l in lines))
