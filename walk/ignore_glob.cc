#include "walk/ignore_glob.h"

#include <ctype.h>
#include <string.h>

namespace {

// NO_MATCH lets a * try a longer stretch; the aborts end every * above,
// or all but a ** above, which spares the backtracking an exponent.
enum Outcome { MATCH, NO_MATCH, ABORT_ALL, ABORT_TO_STARSTAR };

struct Glob {
  const unsigned char* start;
  const unsigned char* end;
  bool pathname;
};

bool class_has(std::string_view name, unsigned char c) {
  if (name == "alnum") return isalnum(c);
  if (name == "alpha") return isalpha(c);
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return iscntrl(c);
  if (name == "digit") return isdigit(c);
  if (name == "graph") return isgraph(c);
  if (name == "lower") return islower(c);
  if (name == "print") return isprint(c);
  if (name == "punct") return ispunct(c);
  if (name == "space") return isspace(c);
  if (name == "upper") return isupper(c);
  return isxdigit(c);
}

bool known_class(std::string_view name) {
  static const char* const names[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                      "lower", "print", "punct", "space", "upper", "xdigit"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// A [...] at *pp (its '['), for the byte c; *pp is left on its ']'.
// Returns MATCH or NO_MATCH for the byte, ABORT_ALL for a class never closed.
Outcome bracket(const Glob& g, const unsigned char** pp, unsigned char c) {
  const unsigned char* p = *pp + 1;
  const unsigned char* end = g.end;
  if (p < end && (*p == '!' || *p == '^')) p++;
  bool negated = p > *pp + 1;
  bool matched = false;
  unsigned prev = 0;  // the byte before, for a range; 0: none
  if (p == end) return ABORT_ALL;
  // The first byte is a member even when it is ']'.
  do {
    if (p == end) return ABORT_ALL;
    unsigned char pc = *p;
    if (pc == '\\') {
      if (++p == end) return ABORT_ALL;
      pc = *p;
      if (c == pc) matched = true;
      prev = pc;
    } else if (pc == '-' && prev && p + 1 < end && p[1] != ']') {
      pc = *++p;
      if (pc == '\\' && ++p == end) return ABORT_ALL;
      pc = *p;
      if (c >= prev && c <= pc) matched = true;
      prev = 0;
    } else if (pc == '[' && p + 1 < end && p[1] == ':') {
      const unsigned char* name = p + 2;
      const unsigned char* q = name;
      while (q < end && *q != ']') q++;
      if (q == end) return ABORT_ALL;
      if (q - name < 1 || q[-1] != ':') {
        // No ":]": the '[' is a byte like any other.
        if (c == '[') matched = true;
        prev = '[';
      } else {
        std::string_view cls((const char*)name, (size_t)(q - 1 - name));
        if (!known_class(cls)) return ABORT_ALL;
        if (class_has(cls, c)) matched = true;
        p = q;
        prev = 0;
      }
    } else {
      if (c == pc) matched = true;
      prev = pc;
    }
    p++;
  } while (p == end || *p != ']');
  *pp = p;
  if (matched == negated || (g.pathname && c == '/')) return NO_MATCH;
  return MATCH;
}

Outcome match_from(const Glob& g, const unsigned char* p, const unsigned char* t, const unsigned char* tend) {
  for (; p < g.end; p++, t++) {
    unsigned char pc = *p;
    if (t == tend && pc != '*') return ABORT_ALL;
    switch (pc) {
      case '\\':
        // A lone backslash at the end matches nothing.
        if (++p == g.end || *t != *p) return NO_MATCH;
        continue;
      case '?':
        if (g.pathname && *t == '/') return NO_MATCH;
        continue;
      case '[': {
        Outcome o = bracket(g, &p, *t);
        if (o != MATCH) return o;
        continue;
      }
      case '*': {
        bool match_slash = !g.pathname;
        const unsigned char* first = p;
        while (p + 1 < g.end && p[1] == '*') p++;
        p++;  // past the stars
        if (p - first > 1 && g.pathname) {
          bool after_slash = first == g.start || first[-1] == '/';
          bool before_slash = p == g.end || *p == '/' || (*p == '\\' && p + 1 < g.end && p[1] == '/');
          if (after_slash && before_slash) {
            // "**/" may stand for no folder at all.
            if (p < g.end && *p == '/' && match_from(g, p + 1, t, tend) == MATCH) return MATCH;
            match_slash = true;
          }
        }
        if (p == g.end) {
          // A trailing ** takes the rest; a trailing * only within this component.
          if (!match_slash && t < tend && memchr(t, '/', (size_t)(tend - t))) return ABORT_TO_STARSTAR;
          return MATCH;
        }
        for (; t < tend; t++) {
          Outcome o = match_from(g, p, t, tend);
          if (o != NO_MATCH) {
            if (!match_slash || o != ABORT_TO_STARSTAR) return o;
          } else if (!match_slash && *t == '/') {
            return ABORT_TO_STARSTAR;
          }
        }
        return ABORT_ALL;
      }
      default:
        if (*t != pc) return NO_MATCH;
        continue;
    }
  }
  return t == tend ? MATCH : NO_MATCH;
}

}  // namespace

bool ignore_glob_match(std::string_view glob, std::string_view text, bool pathname) {
  Glob g = {(const unsigned char*)glob.data(), (const unsigned char*)glob.data() + glob.size(), pathname};
  const unsigned char* t = (const unsigned char*)text.data();
  return match_from(g, g.start, t, t + text.size()) == MATCH;
}
