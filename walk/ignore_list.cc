#include "walk/ignore_list.h"

#include <string.h>

#include "walk/ignore_glob.h"

namespace {

size_t literal_length(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && !strchr("*?[\\", s[n])) n++;
  return n;
}

// Spaces at the end go unless a backslash keeps the one after it; a
// backslash at the very end keeps the line as it is.
std::string_view trim_trailing_spaces(std::string_view s) {
  size_t keep = s.size();
  bool in_spaces = false;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == ' ') {
      if (!in_spaces) keep = i;
      in_spaces = true;
      continue;
    }
    if (s[i] == '\\' && ++i == s.size()) return s;
    in_spaces = false;
    keep = s.size();
  }
  return s.substr(0, in_spaces ? keep : s.size());
}

IgnorePattern parse_line(std::string_view p) {
  IgnorePattern out{};
  if (!p.empty() && p[0] == '!') {
    out.negative = true;
    p.remove_prefix(1);
  }
  size_t literal = literal_length(p);
  // "*.log": a wildcard first and none after, compared as a suffix.
  out.ends_with = !p.empty() && p[0] == '*' && literal_length(p.substr(1)) == p.size() - 1;
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);  // directories only: all we judge
  out.name_only = p.find('/') == std::string_view::npos;
  if (literal > p.size()) literal = p.size();
  if (!out.name_only && p[0] == '/') {
    p.remove_prefix(1);  // anchored: the path starts at the file's folder anyway
    literal--;
  }
  out.glob.assign(p.data(), p.size());
  out.literal_len = literal;
  return out;
}

bool matches(const IgnorePattern& pat, std::string_view name, std::string_view path) {
  std::string_view g = pat.glob;
  if (pat.name_only) {
    if (pat.literal_len == g.size()) return name == g;
    if (pat.ends_with) return name.size() >= g.size() - 1 && name.substr(name.size() - (g.size() - 1)) == g.substr(1);
    return ignore_glob_match(g, name, false);
  }
  size_t lit = pat.literal_len;
  if (lit > path.size() || path.substr(0, lit) != g.substr(0, lit)) return false;
  if (lit == g.size()) return lit == path.size();
  // The rest is matched as a glob of its own, as git does.
  return ignore_glob_match(g.substr(lit), path.substr(lit), true);
}

}  // namespace

bool ignore_list_parse(std::string_view text, IgnoreList* list) {
  static const char bom[] = "\xef\xbb\xbf";
  if (text.substr(0, 3) == bom) text.remove_prefix(3);
  while (!text.empty()) {
    size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, line.find('\0'));  // read as a C string, it ends there
    line = trim_trailing_spaces(line);
    if (line.empty() || line == "!") continue;  // matches nothing
    list->patterns.push_back(parse_line(line));
    list->any_path |= !list->patterns.back().name_only;
  }
  return true;
}

IgnoreVerdict ignore_list_judge(const IgnoreList& list, std::string_view name, std::string_view path) {
  for (size_t i = list.patterns.size(); i-- > 0;) {
    const IgnorePattern& p = list.patterns[i];
    if (matches(p, name, path)) return p.negative ? IGNORE_IN : IGNORE_OUT;
  }
  return IGNORE_NO_MATCH;
}
