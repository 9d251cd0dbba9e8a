# The directories of a made-up home that the lookup benchmarks index: a
# few tops (projects, Documents, .config...), one to five middle folders
# drawn from twenty names, half of them numbered, and a leaf such as src or
# docs, so that short names are common and whole ones rare. The first is
# the one directory named "invoices". The same seed gives the same home.
import random


def home_paths(base, count):
    rng = random.Random(42)
    tops = ["projects", "Documents", "Music", "Pictures", "src", ".config", "work", "Downloads"]
    mids = ["client-portal", "kernel", "notes", "2019", "2020", "2021", "thesis", "website",
            "backup", "photos", "tools", "vendor", "node_modules", "assets", "build", "lib",
            "matrix", "unix", "fixtures", "nixos"]
    leaves = ["src", "include", "test", "docs", "images", "css", "js", "old", "tmp", "data",
              "scripts", "locale", "icons", "templates", "migrations", "bin", "share", "cache"]
    lines = [base + "/Documents/tax/2019/invoices"]
    seen = set(lines)
    while len(lines) < count:
        parts = [rng.choice(tops)]
        parts += [rng.choice(mids) + (str(rng.randint(1, 999)) if rng.random() < 0.5 else "")
                  for _ in range(rng.randint(1, 5))]
        parts.append(rng.choice(leaves) + (str(rng.randint(1, 99)) if rng.random() < 0.3 else ""))
        p = base + "/" + "/".join(parts)
        if p not in seen:
            seen.add(p)
            lines.append(p)
    return lines
