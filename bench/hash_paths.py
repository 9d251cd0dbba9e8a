# The directories of a made-up machine where nearly every last name is one
# of its own, as in object stores, caches, build and mail trees: a quarter
# each of
#   .cache/APP/XX/HEX         a content store (2 hex digits, then 30-40 more)
#   .local/share/APP/UUID     thumbnails, sessions, profiles
#   src/PROJECT/build/.../WORD_N.dir   a build tree's object folders
#   Mail/LIST/YYYY-MM/MSGID   a mail archive, a folder a message
# so that the last names are about one a line (and the names file holds
# as many names as the index holds lines). The first is the one directory
# named "invoices". The same seed gives the same paths.
import random

APPS = ["pip", "go-build", "bazel", "yarn", "thumbnails", "mozilla", "chromium", "ccache"]
PROJECTS = ["kernel", "portal", "engine", "tools", "website", "compiler", "vendor", "server"]
WORDS = ["parser", "lexer", "render", "net", "io", "util", "core", "test", "cache", "codec"]
LISTS = ["lkml", "debian-devel", "rust-users", "postgres", "announce", "team"]


def hash_paths(base, count):
    rng = random.Random(7)
    hexd = "0123456789abcdef"
    lines = [base + "/Documents/tax/2019/invoices"]
    seen = set(lines)
    while len(lines) < count:
        kind = rng.randrange(4)
        if kind == 0:
            name = "".join(rng.choice(hexd) for _ in range(rng.randint(30, 40)))
            p = "%s/.cache/%s/%s/%s" % (base, rng.choice(APPS), name[:2], name[2:])
        elif kind == 1:
            u = "%08x-%04x-%04x-%04x-%012x" % tuple(rng.getrandbits(b) for b in (32, 16, 16, 16, 48))
            p = "%s/.local/share/%s/%s" % (base, rng.choice(APPS), u)
        elif kind == 2:
            p = "%s/src/%s/build/%s/%s_%d.dir" % (base, rng.choice(PROJECTS), rng.choice(WORDS),
                                                  rng.choice(WORDS), rng.randrange(10 ** 7))
        else:
            p = "%s/Mail/%s/%d-%02d/%d.%x@%s" % (base, rng.choice(LISTS), rng.randint(2005, 2026),
                                                 rng.randint(1, 12), rng.randrange(10 ** 9),
                                                 rng.getrandbits(32), rng.choice(WORDS))
        if p not in seen:
            seen.add(p)
            lines.append(p)
    return lines
