/*
 * Works out which file holds the user's global git ignore patterns, by reading core.excludesFile
 * from git's configuration. git_global_excludes picks the configuration files, hands the text of
 * each to git_config_excludes_file, and resolves the value or falls back to the default. The
 * parser shares one ConfigText cursor with read_section and read_value, each of which goes on
 * where the last stopped. It stops at the first malformed construct, keeping a value found before
 * it.
 */
#include "walk/git_config.h"

#include <ctype.h>
#include <string.h>

#include "sys/file_io.h"
#include "sys/path.h"

namespace {

// The bytes of the file one at a time, CR LF read as LF and the end as LF.
struct ConfigText {
  std::string_view text;
  size_t at = 0;
  // Set only by a read past the end, not by reading the last byte. This tells the LF made up there
  // from a real one.
  bool eof = false;
  int next() {
    if (at >= text.size()) {
      eof = true;
      return '\n';
    }
    // The cast keeps the value within 0 to 255, as the ctype functions require.
    int c = (unsigned char)text[at++];
    if (c == '\r' && at < text.size() && text[at] == '\n') c = text[at++];
    return c;
  }
};

bool is_key_char(int c) { return isalnum(c) || c == '-'; }

// "[section]" or "[section "sub"]" after its '['; false on a malformed one.
bool read_section(ConfigText* in, std::string* name) {
  name->clear();
  for (;;) {
    int c = in->next();
    if (in->eof) return false;
    if (c == ']') return !name->empty();
    if (isspace(c)) break;
    if (!is_key_char(c) && c != '.') return false;
    name->push_back((char)tolower(c));
  }
  // A subsection: a quoted name, which makes it a section of its own.
  int c;
  do c = in->next();
  while (!in->eof && isspace(c) && c != '\n');
  if (c != '"') return false;
  // [core "x"] becomes core.x and so is not taken for core. The section's name is lowered, the
  // subsection keeps its case.
  name->push_back('.');
  for (;;) {
    c = in->next();
    if (c == '\n') return false;
    if (c == '"') break;
    if (c == '\\') {
      c = in->next();
      if (c == '\n') return false;
    }
    name->push_back((char)c);
  }
  return in->next() == ']';
}

// A value after its '=', to the line's end; false on a malformed one.
bool read_value(ConfigText* in, std::string* value) {
  value->clear();
  bool quote = false, comment = false;
  // Blanks are held back until another character follows, so those at the end are never written.
  // From `  a  b  # x` the value is `a  b`: the first two are skipped while the value is empty,
  // the next two are added before b, the last two dropped.
  size_t spaces = 0;
  for (;;) {
    int c = in->next();
    // A quote still open at the line's end makes the value malformed.
    if (c == '\n') return !quote;
    if (comment) continue;
    if (isspace(c) && !quote) {
      if (!value->empty()) spaces++;
      continue;
    }
    if (!quote && (c == ';' || c == '#')) {
      comment = true;
      continue;
    }
    value->append(spaces, ' ');
    spaces = 0;
    if (c == '\\') {
      c = in->next();
      if (c == '\n') continue;  // the line goes on
      if (c == 't')
        c = '\t';
      else if (c == 'b')
        c = '\b';
      else if (c == 'n')
        c = '\n';
      else if (c != '\\' && c != '"')
        return false;
      value->push_back((char)c);
      continue;
    }
    if (c == '"') {
      quote = !quote;
      continue;
    }
    value->push_back((char)c);
  }
}

std::string read_text(const std::string& path) {
  Bytes b;
  SysError err = {0, NULL};
  std::string out;
  // A file that cannot be read gives empty text, in which no setting is found.
  if (read_file(path.c_str(), &b, &err)) out.assign(b.data(), b.size());
  return out;
}

}  // namespace

std::string git_config_excludes_file(std::string_view text, bool* found) {
  *found = false;
  std::string result, section, key, value;
  ConfigText in{text};
  // Skips a UTF-8 byte order mark, which would otherwise be taken for the start of a key.
  if (text.substr(0, 3) == "\xef\xbb\xbf") in.at = 3;
  bool comment = false;
  for (;;) {
    int c = in.next();
    if (c == '\n') {
      if (in.eof) break;
      comment = false;
      continue;
    }
    if (comment || isspace(c)) continue;
    if (c == '#' || c == ';') {
      comment = true;
      continue;
    }
    if (c == '[') {
      // Goes on along the same line, so a key may follow the bracket directly.
      if (!read_section(&in, &section)) break;
      continue;
    }
    if (!isalpha(c)) break;
    key.assign(1, (char)tolower(c));
    for (;;) {
      c = in.next();
      if (in.eof || !is_key_char(c)) break;
      key.push_back((char)tolower(c));
    }
    while (c == ' ' || c == '\t') c = in.next();
    bool has_value = c != '\n';
    if (has_value && (c != '=' || !read_value(&in, &value))) break;
    if (section == "core" && key == "excludesfile") {
      if (!has_value) break;  // a path without a value: git stops there too
      // No break here: a later setting in the same text replaces this one.
      result = value;
      *found = true;
    }
    if (in.eof) break;
  }
  return result;
}

std::string git_global_excludes(const char* home, const char* xdg_config_home) {
  bool have_home = home && home[0] == '/';
  std::string xdg;
  if (xdg_config_home && xdg_config_home[0] == '/') {
    xdg = xdg_config_home;
  } else if (have_home) {
    xdg = std::string(home) + "/.config";
  }
  std::string value;
  bool set = false;
  const std::string files[] = {xdg.empty() ? "" : xdg + "/git/config",
                               have_home ? std::string(home) + "/.gitconfig" : ""};
  for (const std::string& f : files) {
    if (f.empty()) continue;
    bool found = false;
    std::string v = git_config_excludes_file(read_text(f), &found);
    // The file in the home directory is read second, so its setting wins over the one under xdg.
    if (found) value = v, set = true;
  }
  // Only an absent setting leads to the default file. One set to an empty value gets past this and
  // names no file.
  if (!set) return xdg.empty() ? "" : xdg + "/git/ignore";
  // With a home of /home/u, ~/.ignore becomes /home/u/.ignore. Without an absolute home the value
  // cannot be resolved and names no file.
  if (value[0] == '~' && (value.size() == 1 || value[1] == '/'))
    return have_home ? std::string(home) + value.substr(1) : "";
  // ~user/ is not looked up: such a value names no file here.
  return value[0] == '~' ? "" : value;
}
