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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "match/text/letter_fold.h"
#include "match/text/utf8.h"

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
    unsigned long c = strtoul(p, &end, 16);  // blanks before it skipped
    if (end == p) return out;
    out.push_back((unsigned)c);
    p = end;
  }
}

static bool read_lines(const char* path, void (*take)(const std::vector<std::string>&)) {
  FILE* f = fopen(path, "re");  // O_RDONLY | O_CLOEXEC
  if (!f) {
    perror(path);
    return false;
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
  return true;
}

static void take_folding(const std::vector<std::string>& f) {
  const std::string& field = f[1];
  char status = field[field.find_first_not_of(' ')];
  if (status == 'C' || status == 'F') g_folding[codes_of(f[0])[0]] = codes_of(f[2]);
}

static void take_character(const std::vector<std::string>& f) {
  Character c;
  c.name = f[1];
  c.category = f[2];
  // Canonical only: codes_of stops at the <tag> a compatibility one starts with.
  c.decomposition = codes_of(f[5]);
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
    char bytes[4];
    s.append(bytes, (size_t)utf8_encode(c, bytes));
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

// A new file (O_CREAT | O_EXCL, which follows no link) beside OUT, renamed
// over OUT once written.
static FILE* create_new(const std::string& path) {
  unlink(path.c_str());
  FILE* f = fopen(path.c_str(), "wxe");
  if (!f) perror(path.c_str());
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
    unsigned value = 0x8000;  // an accent
    if (!accents.count(code)) {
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
  std::map<unsigned, std::array<unsigned, 256>> pages;  // made zeroed
  for (auto& [code, value] : slot) pages[code >> 8].at(code & 0xFF) = value;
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
    for (size_t i = 0; i < slots.size(); i++) fprintf(out, "%s%u,", i % 16 ? "" : "\n   ", slots[i]);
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
