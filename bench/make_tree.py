#!/usr/bin/env python3
"""Directory trees for the walk benchmark, in parallel.

  make_tree.py SHAPE DIR [SCALE]

wide  one level of 100 folders of 1,000 empty folders each (100,100)
deep  a binary tree 12 levels down with a chain of 24 folders below each of
      its 4,096 leaves: depth 36, little to hand out near the root (106,495)
home  SCALE copies of a developer's home, depth 3 to 10: projects with
      node_modules (packages, their own nested node_modules, dist and lib),
      Python venvs (site-packages with subpackages), CMake build trees, .git
      folders (256 object folders), caches and documents; about 68,000
      folders a copy, every name seeded so each run builds the same tree.
      Each project is a work tree with a .gitignore for its node_modules,
      build trees and caches (and one more in src/), as real ones have
"""
import os
import random
import sys
from multiprocessing import Pool


def mk(path):
    os.makedirs(path, exist_ok=True)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


# What a JavaScript, CMake and Python project of this shape ignores.
GITIGNORE = """# dependencies
node_modules/
/.pnp
# builds
/build/
/dist/
*.o
# caches
.pytest_cache/
__pycache__/
.cache/
*.log
!keep.log
"""


def wide(base, i):
    for j in range(1000):
        mk(os.path.join(base, "dir%03d" % i, "entry%04d" % j))


def deep(base, i):
    # Leaf i of the binary tree: its 12 bits name the way down.
    way = [("l" if (i >> b) & 1 else "r") for b in range(12)]
    chain = ["c%02d" % k for k in range(24)]
    mk(os.path.join(base, *way, *chain))
    # The inner nodes and chains are made by the leaves' paths; nothing else.


def package(root, rng, depth):
    mk(os.path.join(root, "lib"))
    for sub in ("dist", "src", "types")[: rng.randint(0, 3)]:
        for k in range(rng.randint(0, 3)):
            mk(os.path.join(root, sub, "part%d" % k))
    if depth < 2 and rng.random() < 0.3:
        for k in range(rng.randint(1, 4)):
            package(os.path.join(root, "node_modules", "dep%d" % k), rng, depth + 1)


def project(base, rng, n):
    p = os.path.join(base, "src", "project%02d" % n)
    for k in range(rng.randint(2, 6)):
        for m in range(rng.randint(1, 5)):
            mk(os.path.join(p, "src", "module%d" % k, "sub%d" % m))
    for k in range(rng.randint(40, 160)):
        scope = "@scope%d" % (k % 7) if k % 5 == 0 else ""
        package(os.path.join(p, "node_modules", scope, "pkg%03d" % k), rng, 0)
    for k in range(64):
        mk(os.path.join(p, ".git", "objects", "%02x" % (k * 4 % 256)))
    mk(os.path.join(p, ".git", "refs", "heads"))
    mk(os.path.join(p, ".git", "refs", "remotes", "origin"))
    mk(os.path.join(p, ".git", "info"))
    mk(os.path.join(p, ".pytest_cache", "v", "cache"))
    write(os.path.join(p, ".gitignore"), GITIGNORE)
    write(os.path.join(p, "src", ".gitignore"), "*.tmp\n/generated/\n")
    write(os.path.join(p, ".git", "info", "exclude"), "# git ls-files --others --exclude-from=.git/info/exclude\n")
    if rng.random() < 0.5:
        for t in range(rng.randint(5, 30)):
            mk(os.path.join(p, "build", "CMakeFiles", "target%d.dir" % t, "src", "detail"))


def venv(base, rng, n):
    site = os.path.join(base, "venvs", "env%d" % n, "lib", "python3.11", "site-packages")
    mk(os.path.join(base, "venvs", "env%d" % n, "bin"))
    for k in range(rng.randint(30, 120)):
        pkg = os.path.join(site, "package%03d" % k)
        mk(os.path.join(pkg, "__pycache__"))
        for s in range(rng.randint(0, 6)):
            mk(os.path.join(pkg, "sub%d" % s, "__pycache__"))
            if rng.random() < 0.3:
                mk(os.path.join(pkg, "sub%d" % s, "inner", "deeper", "__pycache__"))
        mk(os.path.join(site, "package%03d-1.0.dist-info" % k))


def home(base, i):
    rng = random.Random(i)
    h = os.path.join(base, "home%02d" % i)
    for n in range(24):
        project(h, rng, n)
    for n in range(8):
        venv(h, rng, n)
    for k in range(200):
        mk(os.path.join(h, ".cache", "app%d" % (k % 20), "%02x" % k))
    for y in range(2015, 2025):
        for m in range(1, 13):
            mk(os.path.join(h, "Documents", str(y), "%02d" % m))


def main():
    shape, base = sys.argv[1], sys.argv[2]
    scale = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    jobs = {"wide": (wide, 100), "deep": (deep, 4096), "home": (home, scale)}
    fn, count = jobs[shape]
    mk(base)
    with Pool(min(os.cpu_count() or 1, 16)) as pool:
        pool.starmap(fn, [(base, i) for i in range(count)], chunksize=1)


if __name__ == "__main__":
    main()
