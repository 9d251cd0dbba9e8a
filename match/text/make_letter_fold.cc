// Makes the filter's table of folded letters from Unicode's own data, at
// build time: each character's case folding (CaseFolding.txt, the common
// and full mappings) and, for Latin letters, its canonical decomposition
// with the accents left out (UnicodeData.txt), applied until nothing
// changes; also which combining marks are Latin accents, which the filter
// leaves out after a letter a to z.
//   make_letter_fold CaseFolding.txt UnicodeData.txt OUT
// The inputs are only ever opened for reading, and OUT is written as a new
// file beside itself and renamed: a fault in this program cannot write
// over the data it reads (the build hands it copies of its own as well).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "match/text/letter_fold.h"

typedef std::vector<unsigned> Codes;

struct Character {
  std::string name, category;
  Codes decomposition;  // canonical only
};

static std::map<unsigned, Character> g_chars;
static std::map<unsigned, Codes> g_folding;

static std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t semi = line.find(';', at);
    out.push_back(line.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
    if (semi == std::string::npos) return out;
    at = semi + 1;
  }
}

static Codes codes_of(const std::string& text) {
  Codes out;
  const char* p = text.c_str();
  char* end;
  for (;;) {
    while (*p == ' ') p++;
    unsigned long c = strtoul(p, &end, 16);
    if (end == p) return out;
    out.push_back((unsigned)c);
    p = end;
  }
}

static int read_lines(const char* path, void (*take)(const std::vector<std::string>&)) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  FILE* f = fd < 0 ? NULL : fdopen(fd, "r");
  if (!f) {
    perror(path);
    if (fd >= 0) close(fd);
    return 0;
  }
  char buf[4096];
  while (fgets(buf, sizeof buf, f)) {
    std::string line(buf);
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (line.find(';') == std::string::npos) continue;
    take(fields(line));
  }
  fclose(f);
  return 1;
}

static void take_folding(const std::vector<std::string>& f) {
  std::string status = f[1].substr(f[1].find_first_not_of(' '));
  if (status[0] == 'C' || status[0] == 'F') g_folding[codes_of(f[0])[0]] = codes_of(f[2]);
}

static void take_character(const std::vector<std::string>& f) {
  Character c;
  c.name = f[1];
  c.category = f[2];
  if (!f[5].empty() && f[5][0] != '<') c.decomposition = codes_of(f[5]);
  g_chars[codes_of(f[0])[0]] = c;
}

static int latin(unsigned c) {
  auto it = g_chars.find(c);
  return it != g_chars.end() && it->second.name.compare(0, 6, "LATIN ") == 0;
}

static int mark(unsigned c) {
  auto it = g_chars.find(c);
  return it != g_chars.end() && it->second.category[0] == 'M';
}

// One step: each character case-folded, each Latin one decomposed.
static Codes step(const Codes& in) {
  Codes out;
  for (unsigned c : in) {
    auto f = g_folding.find(c);
    if (f != g_folding.end()) {
      out.insert(out.end(), f->second.begin(), f->second.end());
      continue;
    }
    if (latin(c) && !g_chars[c].decomposition.empty()) {
      const Codes& d = g_chars[c].decomposition;
      out.insert(out.end(), d.begin(), d.end());
      continue;
    }
    out.push_back(c);
  }
  return out;
}

static Codes folded(unsigned c) {
  Codes now = {c};
  for (Codes next = step(now); next != now; next = step(now)) now = next;
  // A Latin letter's accents go; so do those its folding brought (the
  // dot of I WITH DOT ABOVE).
  if (latin(c)) {
    Codes bare;
    for (unsigned k : now)
      if (!mark(k)) bare.push_back(k);
    now = bare;
  }
  return now;
}

static std::string utf8(const Codes& codes) {
  std::string s;
  for (unsigned c : codes) {
    if (c < 0x80) {
      s += (char)c;
    } else if (c < 0x800) {
      s += (char)(0xC0 | c >> 6);
      s += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += (char)(0xE0 | c >> 12);
      s += (char)(0x80 | (c >> 6 & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    } else {
      s += (char)(0xF0 | c >> 18);
      s += (char)(0x80 | (c >> 12 & 0x3F));
      s += (char)(0x80 | (c >> 6 & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    }
  }
  return s;
}

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED 1
#endif
#endif

// A build step that loops or grows without end stops here, not in the
// machine's memory. The sanitizers reserve more address space than this.
static void limit_self() {
  struct rlimit cpu = {60, 60};
  setrlimit(RLIMIT_CPU, &cpu);
#ifndef SANITIZED
  struct rlimit as = {1ul << 30, 1ul << 30};
  setrlimit(RLIMIT_AS, &as);
#endif
}

// OUT made as a new file (never through a link or over what is there)
// beside itself, then renamed over OUT.
static FILE* create_new(const std::string& path) {
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  FILE* f = fd < 0 ? NULL : fdopen(fd, "w");
  if (!f) {
    perror(path.c_str());
    if (fd >= 0) close(fd);
  }
  return f;
}

int main(int argc, char** argv) {
  limit_self();
  if (argc != 4) {
    fprintf(stderr, "usage: make_letter_fold CaseFolding.txt UnicodeData.txt OUT\n");
    return 2;
  }
  if (!read_lines(argv[1], take_folding) || !read_lines(argv[2], take_character)) return 1;
  // The marks that accent Latin letters in their decompositions.
  std::set<unsigned> accents;
  for (auto& [code, c] : g_chars)
    if (latin(code))
      for (unsigned k : c.decomposition)
        if (mark(k)) accents.insert(k);
  std::set<unsigned> codes;
  for (auto& [code, c] : g_folding) codes.insert(code);
  for (auto& [code, c] : g_chars)
    if (latin(code) || accents.count(code)) codes.insert(code);
  // The pool: each folded form as its length and its bytes; 0 is "as it is".
  std::string pool(1, '\0');
  std::map<unsigned, unsigned> slot;
  unsigned growth = 1;
  for (unsigned code : codes) {
    std::string from = utf8({code});
    unsigned value = 0;
    if (accents.count(code)) {
      value = 0x8000;
    } else {
      std::string to = utf8(folded(code));
      if (to == from) continue;
      while (to.size() > from.size() * growth) growth++;
      value = (unsigned)pool.size();
      pool += (char)to.size();
      pool += to;
    }
    slot[code] = value;
  }
  if (growth > LETTER_FOLD_GROWTH) {
    fprintf(stderr, "make_letter_fold: a folded form takes %ux its bytes: raise LETTER_FOLD_GROWTH\n", growth);
    return 1;
  }
  if (pool.size() >= 0x8000) {
    fprintf(stderr, "make_letter_fold: the pool outgrew its 15 bits\n");
    return 1;
  }
  std::map<unsigned, std::vector<unsigned>> pages;
  for (auto& [code, value] : slot) {
    std::vector<unsigned>& page = pages[code >> 8];
    page.resize(256);
    page[code & 0xFF] = value;
  }
  std::string made = std::string(argv[3]) + ".new";
  FILE* out = create_new(made);
  if (!out) return 1;
  fprintf(out, "// Made by make_letter_fold from Unicode's CaseFolding.txt and UnicodeData.txt.\n");
  fprintf(out, "enum { FOLD_GROWTH = %u, FOLD_PAGES = %zu };\n", growth, pages.size() + 1);
  fprintf(out, "static const unsigned char kFoldPageOf[0x1100] = {");
  unsigned n = 1;
  std::map<unsigned, unsigned> number;
  for (auto& [page, slots] : pages) number[page] = n++;
  for (unsigned p = 0; p < 0x1100; p++) fprintf(out, "%s%u,", p % 32 ? "" : "\n  ", number.count(p) ? number[p] : 0);
  fprintf(out, "\n};\n");
  fprintf(out, "static const unsigned short kFoldSlot[FOLD_PAGES][256] = {\n  {0},\n");
  for (auto& [page, slots] : pages) {
    fprintf(out, "  {");
    for (unsigned i = 0; i < 256; i++) fprintf(out, "%s%u,", i % 16 ? "" : "\n   ", slots[i]);
    fprintf(out, "},\n");
  }
  fprintf(out, "};\n");
  fprintf(out, "static const unsigned char kFoldPool[%zu] = {", pool.size());
  for (size_t i = 0; i < pool.size(); i++) fprintf(out, "%s%u,", i % 24 ? "" : "\n  ", (unsigned char)pool[i]);
  fprintf(out, "\n};\n");
  if (fclose(out) != 0 || rename(made.c_str(), argv[3]) != 0) {
    perror(argv[3]);
    unlink(made.c_str());
    return 1;
  }
  return 0;
}
