# The directories of a real machine, as `vorlix /scan /` of the machine
# these benchmarks run on indexed them: a tree whose depths, last names and
# their repeats follow what was measured there once, written down below, at
# any size. The first is the one directory named "invoices"; no name holds
# "zzqxv". The same seed gives the same paths.
#
#   python3 bench/real_paths.py --measure INDEX   the same figures of INDEX
#
# Measured on 4 January 2027 from `vorlix /scan --exclude /tmp /` (/tmp
# held other benchmarks' generated trees, no shape of a machine's own):
# 18,310 lines, 6,448 distinct last names (a to z folded), 60.5 bytes a
# line. The earlier scan of the same machine that the lookup study used,
# /tmp included, had 1,170,990 lines and 136,928 names: between the two
# the names grow as lines^0.735, the rule used here for other sizes.
import math
import random
import sys

MEASURED_LINES = 18310
MEASURED_NAMES = 6448
NAMES_EXPONENT = math.log(136928 / MEASURED_NAMES) / math.log(1170990 / MEASURED_LINES)
# Of the distinct names, the share found in one line only.
ONCE_SHARE = 4451 / MEASURED_NAMES
# Lines at each depth below the root, 1 to 19.
DEPTHS = [16, 117, 418, 1891, 1462, 1901, 3199, 4194, 3071, 1174, 497, 188, 117, 46, 12, 3,
          1, 1, 2]
# Last names of each length in bytes, 1 to 42 (the one empty name, /'s, left out).
LENGTHS = [102, 631, 1256, 1327, 1070, 1579, 1488, 1256, 991, 1210, 4674, 435, 343, 276, 276,
           216, 196, 187, 185, 133, 87, 78, 59, 33, 39, 26, 20, 22, 24, 20, 8, 11, 7, 15, 8, 4,
           8, 1, 1, 0, 1, 1]
# The most repeated names, most first (40 of them); the rest are made up.
COMMON = ["__pycache__", "LC_MESSAGES", "examples", "src", "v1", "include", "crypto", "lib",
          "operations", "debian", "tests", "config", "openssl", "common", "_partials",
          "providers", "prov", "v1beta1", "v1alpha1", "dist", "bin", "data", "v1alpha",
          "LC_TIME", "v2", "locations", "text", "docs", "util", "man1", "man", "test",
          "services", "cat1", "instances", "licenses", "v1beta", "actions", "io", "status"]
# Shares of the made-up names holding a digit, a capital, a - _ or . (of all names).
DIGIT_SHARE, UPPER_SHARE, PUNCT_SHARE = 0.14, 0.09, 0.44
SYLLABLES = ["ba", "co", "de", "fi", "gu", "ha", "ji", "ko", "lu", "ma", "ne", "po", "qui",
             "ra", "si", "to", "vu", "wo", "xe", "ye", "ze", "al", "en", "ir", "on", "ut",
             "str", "pl", "gr", "sh", "th", "ch", "ck", "ng", "rt", "mp"]


def repeats(lines, names, once):
    """How many lines each name has, most first: the names found more than
    once as count = 2 (rank_max / rank)^s, s chosen so that all add up."""
    many = names - once
    want = lines - once
    lo, hi = 0.0, 4.0
    for _ in range(60):
        s = (lo + hi) / 2
        total = sum(max(2, round(2 * (many / r) ** s)) for r in range(1, many + 1))
        lo, hi = (s, hi) if total < want else (lo, s)
    counts = [max(2, round(2 * (many / r) ** lo)) for r in range(1, many + 1)]
    counts[0] += want - sum(counts)  # what rounding left over goes to the first
    return counts + [1] * once


def made_up_name(rng, taken):
    while True:
        length = rng.choices(range(1, len(LENGTHS) + 1), LENGTHS)[0]
        name = ""
        while len(name) < length:
            name += rng.choice(SYLLABLES)
        name = name[:length]
        if rng.random() < PUNCT_SHARE and length > 2:
            cut = rng.randrange(1, length)
            name = name[:cut] + rng.choice("-_.") + name[cut + 1:]
        if rng.random() < DIGIT_SHARE:
            name = name[:-1] + str(rng.randrange(10))
        if rng.random() < UPPER_SHARE:
            name = name[0].upper() + name[1:]
        key = name.lower()
        if key not in taken and "invoices" not in key and "zzqxv" not in key:
            taken.add(key)
            return name


def real_paths(base, count):
    rng = random.Random(24)
    names = max(1, round(MEASURED_NAMES * (count / MEASURED_LINES) ** NAMES_EXPONENT))
    names = min(names, count - 1)
    once = round(names * ONCE_SHARE)
    taken = {n.lower() for n in COMMON}
    vocabulary = COMMON[:names] + [made_up_name(rng, taken) for _ in range(names - len(COMMON))]
    pool = [name for name, n in zip(vocabulary, repeats(count - 1, names, once)) for _ in range(n)]
    rng.shuffle(pool)
    # Depth by depth, each directory below one of the depth above it.
    per_depth = [round(d * (count - 1) / MEASURED_LINES) for d in DEPTHS]
    per_depth[6] += count - 1 - sum(per_depth)
    lines = [base + "/Documents/tax/2019/invoices"]
    seen = set(lines)
    above = [base]
    for n in per_depth:
        level = []
        while len(level) < n and pool:
            name = pool.pop()
            for _ in range(8):
                p = rng.choice(above) + "/" + name
                if p not in seen:
                    break
            else:
                p = rng.choice(above) + "/" + name + str(len(lines))
            seen.add(p)
            level.append(p)
        lines += level
        above = level or above
    return lines


def measure(index):
    import collections
    lines = open(index, "rb").read().split(b"\n")[:-1]
    last = [line.rsplit(b"\\", 1)[-1] for line in lines]
    names = collections.Counter(n.lower() for n in last)
    depths = collections.Counter(line.count(b"\\") for line in lines)
    lengths = collections.Counter(len(n) for n in last)
    print("%d lines, %d distinct last names, %.1f bytes a line; %d names in one line only"
          % (len(lines), len(names), sum(len(x) + 1 for x in lines) / max(1, len(lines)),
             sum(1 for c in names.values() if c == 1)))
    print("depths:", [depths[d] for d in range(1, max(depths, default=0) + 1)])
    print("lengths:", [lengths[n] for n in range(1, max(lengths, default=0) + 1)])
    print("most repeated:", [n.decode(errors="replace") for n, _ in names.most_common(40)])


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--measure":
        measure(sys.argv[2])
    else:
        sys.exit("usage: real_paths.py --measure INDEX")
