#include "tool/complete.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/name_pattern.h"
#include "index/names_format.h"
#include "index/names_write.h"
#include "index/sidecar_offers.h"
#include "shell/string_file.h"
#include "tests/scratch_dir.h"
#include "tool/bash_word.h"
#include "tool/use_counts.h"

namespace {

typedef std::vector<std::string> Words;

void collect(void* ctx, const char* s, size_t n) { ((Words*)ctx)->push_back(std::string(s, n)); }

// The offers for NAME from the file at `path`, gathered one line per name
// (as completion does) or from every matching line.
Words offers_from_file(const char* path, const char* name, int one_per_name) {
  NamePattern p(name, 0);
  Candidates c;
  c.one_per_name = one_per_name;
  int existed = 0;
  SysError err = {0, NULL};
  EXPECT_EQ(1, narrow_file(&c, path, p.get(), &existed, &err));
  candidates_rank(&c);
  Words got;
  complete_components(&c, collect, &got);
  return got;
}

// Distinct last components, in the order the engine ranks their paths.
TEST(Complete, DistinctComponentsBestFirst) {
  std::string index =
      "\\z\\mydoc\n\\a\\doc\n\\b\\docs\n\\b\\doc\n\\c\\Doc\n\\docs\\x\n\\c\\adoc\\d\n\\e\\adoc\n";
  ScratchDir dir("complete");
  std::string path = dir.path + "/index";
  put_file(path, index);
  // doc and Doc score 0 (equal names; \\a\\doc is the first path), docs 1,
  // adoc 2, mydoc 3.
  for (int one : {0, 1})
    EXPECT_EQ((Words{"doc", "Doc", "docs", "adoc", "mydoc"}), offers_from_file(path.c_str(), "doc", one));
}

// Past a thousand names only the best thousand are offered.
TEST(Complete, AtMostTheBestThousand) {
  std::string index;
  for (int i = 0; i < 1500; i++) index += "\\a\\x" + std::to_string(100000 + i) + "\n";
  index += "\\b\\x\n";
  ScratchDir dir("complete");
  std::string path = dir.path + "/index";
  put_file(path, index);
  Words got = offers_from_file(path.c_str(), "x", 1);
  ASSERT_EQ((size_t)COMPLETE_OFFERS_MAX, got.size());
  EXPECT_EQ("x", got[0]);  // the equal name first
  EXPECT_EQ("x100000", got[1]);
  EXPECT_EQ("x100998", got.back());
}

// One line kept per name while narrowing gives the offers that ranking
// every matching line gives, on an index large enough to be read in parts
// by several threads: duplicates, CR LF ends, case variants of one name,
// names whose best path lies in a later part, lines that are no entries.
TEST(Complete, OneLinePerNameOffersWhatEveryLineOffers) {
  std::mt19937 rng(5);
  const char* names[] = {"con", "Con", "CON", "config", "Config", "conftest", "icons", "bacon",
                         "contrib-2", "x", "doc", "Docs", "a con", "con$", "ÇONé"};
  const char* parents[] = {"home", "mara", "src", "node_modules", "con", "b", "A", "zz"};
  std::string index;
  while (index.size() < 9u << 20) {
    std::string line;
    int depth = 1 + (int)(rng() % 6);
    for (int i = 0; i < depth; i++) line += "\\" + std::string(parents[rng() % 8]);
    line += "\\" + std::string(names[rng() % 15]);
    switch (rng() % 16) {
      case 0: line += "\r"; break;          // CR LF
      case 1: line += "\\"; break;          // an empty last component
      case 2: line = "rel" + line; break;   // no entry: not absolute
      case 3: index += line + "\n"; break;  // a duplicate
    }
    index += line + "\n";
  }
  ScratchDir dir("complete");
  std::string path = dir.path + "/index";
  put_file(path, index);
  for (const char* name : {"con", "CON", "c", "on", "config", "x", "a c", "zzz", "*", "é", "b\\con"}) {
    Words every = offers_from_file(path.c_str(), name, 0);
    EXPECT_EQ(every, offers_from_file(path.c_str(), name, 1)) << name;
    EXPECT_EQ(strcmp(name, "zzz") == 0, every.empty()) << name;
  }
}

// An index with its names file, the visits file and the use store beside it.
struct Home {
  ScratchDir dir{"complete"};
  Context cx;
  Home() {
    cx.index = dir.path + "/index";
    cx.visits = dir.path + "/index.visits";
    cx.uses = dir.path + "/index.uses";
    cx.have_paths = 1;
  }
  std::string names() const { return cx.index + ".names"; }
  Words offers(const char* typed, std::vector<std::string> words = {}) {
    std::vector<char*> w;
    for (std::string& s : words) w.push_back(&s[0]);
    Words got;
    complete_names(&cx, w.data(), w.size(), typed, collect, &got);
    return got;
  }
  // 1 when the names file gave the index's lines on its own.
  int names_answer(const char* typed) {
    NamePattern p(typed, 0);
    Candidates c;
    c.one_per_name = 1;
    int existed = 0;
    OfferWant want = {COMPLETE_OFFERS_MAX, uses_names(&cx)};
    return sidecar_offer_lines(&c, cx.index.c_str(), p.get(), want, &existed) == NAMES_ANSWERED;
  }
};

// Lines in line order, as every rewrite leaves the index, and its names file.
void write_index(Home* h, std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  put_file(h->cx.index.c_str(), text);
  ASSERT_TRUE(names_file_write(h->cx.index.c_str(), text.data(), text.size()));
}

// Through the names file only the lines of the names that can be offered
// are read; the offers are those of the whole index. The names come in the
// order of their first lines, the worse first, so the best thousand come
// last; the equal name, the used ones and those with the key deepest lie
// where a reading that stopped early would miss them.
TEST(Complete, TheNamesFileOffersWhatTheWholeIndexOffers) {
  Home h;
  std::vector<std::string> lines;
  for (int i = 0; i < 1500; i++) lines.push_back("\\a\\qqx" + std::to_string(i));     // x at 2
  for (int i = 0; i < 1200; i++) {
    lines.push_back("\\b\\x" + std::to_string(i));                                  // x at 0
    if (i % 7 == 0) lines.push_back("\\b\\X" + std::to_string(i));                  // a case apart
    if (i % 5 == 0) lines.push_back("\\b\\deep\\x" + std::to_string(i));          // a second line
  }
  lines.push_back("\\c\\x");                     // the equal name, last of all
  lines.push_back("\\c\\x\x01");                // no offer: a control byte
  lines.push_back("\\c\\qx");
  for (int i = 0; i < 9000; i++) lines.push_back("\\d\\" + std::to_string(i) + "\\sx");  // many lines
  write_index(&h, lines);
  // Used: one that scores worst, one only the visits hold.
  put_file(h.cx.uses.c_str(), "3 " + std::to_string(uses_now()) + " \\a\\qqx1499\n");
  put_file(h.cx.visits.c_str(), "\\v\\zx\n");
  std::string names_file = file_bytes(h.names());
  // Words typed before the name may leave any name without a line: with
  // them the whole index is read.
  for (const char* typed : {"x", "X", "qx", "qqx", "x1", "x11", "sx", "*", "zz", "q", "1"})
    for (const Words& words : {Words{}, Words{"deep"}}) {
      put_file(h.names(), names_file);
      if (strcmp(typed, "sx") != 0 && words.empty()) {
        EXPECT_EQ(1, h.names_answer(typed)) << typed;
      }
      Words by_names = h.offers(typed, words);
      unlink(h.names().c_str());
      Words whole = h.offers(typed, words);
      EXPECT_EQ(whole, by_names) << typed << " " << words.size();
      if (words.empty()) {
        EXPECT_EQ(strcmp(typed, "zz") != 0, !whole.empty()) << typed;
      }
    }
  Words deep = h.offers("x", {"deep"});
  ASSERT_LE(3u, deep.size());
  EXPECT_EQ((Words{"x0", "x10", "x100"}), Words(deep.begin(), deep.begin() + 3));
  Words x = h.offers("x");
  ASSERT_EQ((size_t)COMPLETE_OFFERS_MAX, x.size());
  EXPECT_EQ((Words{"x", "qqx1499", "zx"}), Words(x.begin(), x.begin() + 3));
}

// Each name's lines read through the names file are only the first line of
// each of its spellings; the offers are still the whole index's: spellings
// that take turns down the index, a name whose first line's spelling ranks
// below another of its spellings (by a later but lesser path it cannot
// have, so by use), spellings no mask tells apart (over 31 bytes, a CR),
// and names with far more lines than are read one by one. An index out of
// order when its names file was made is read whole.
TEST(Complete, EachSpellingsFirstLineOffersWhatEveryLineOffers) {
  const std::string long_name = "Config" + std::string(30, 'x');
  const char* spellings[] = {"config", "Config", "CONFIG", "conFig", "contrib", "Contrib"};
  struct Case {
    const char* what;
    bool sorted;
    bool answered;  // by the names file alone
  } cases[] = {{"in line order", true, true}, {"out of order", false, false}};
  for (const Case& k : cases) {
    Home h;
    std::vector<std::string> lines;
    for (int i = 0; i < 12000; i++) {
      std::string top = "\\p" + std::to_string(i % 97) + "\\q" + std::to_string(i);
      lines.push_back(top + "\\" + spellings[(i * 7) % 6]);
      if (i % 500 == 0) lines.push_back(top + "\\" + long_name);
      if (i % 700 == 0) {
        std::string other = long_name;
        other[1] = 'O';
        lines.push_back(top + "\\" + other);
        lines.push_back(top + "\\Contrib\r");
      }
    }
    std::sort(lines.begin(), lines.end());
    if (!k.sorted) std::swap(lines[3], lines[lines.size() - 3]);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    put_file(h.cx.index.c_str(), text);
    ASSERT_TRUE(names_file_write(h.cx.index.c_str(), text.data(), text.size()));
    // Used: the spelling of no name's first line.
    put_file(h.cx.uses.c_str(), "3 " + std::to_string(uses_now()) + " \\p40\\q9999\\conFig\n");
    std::string names_file = file_bytes(h.names());
    for (const char* typed : {"con", "config", "CONF", "contrib", "x", "fig"}) {
      put_file(h.names(), names_file);
      EXPECT_EQ(k.answered, h.names_answer(typed) == 1) << k.what << " " << typed;
      Words by_names = h.offers(typed);
      unlink(h.names().c_str());
      Words whole = h.offers(typed);
      EXPECT_EQ(whole, by_names) << k.what << " " << typed;
      EXPECT_FALSE(whole.empty()) << typed;
    }
    put_file(h.names(), names_file);
    Words con = h.offers("con");
    ASSERT_EQ(8u, con.size()) << k.what;  // six spellings and the two long ones
    EXPECT_EQ("conFig", con[0]) << k.what;
  }
}

// A names file damaged anywhere may hide offers but never makes one up,
// nor changes the order of those it gives.
TEST(Complete, ADamagedNamesFileHidesOffersAtMost) {
  Home h;
  std::vector<std::string> lines = {"\\a\\doc", "\\b\\docs", "\\b\\Doc", "\\c\\mydoc", "\\c\\other"};
  for (int i = 0; i < 30; i++) lines.push_back("\\d\\doc" + std::to_string(i));
  write_index(&h, lines);
  std::string good = file_bytes(h.names());
  unlink(h.names().c_str());
  Words whole = h.offers("doc");
  for (size_t at = sizeof(NamesHeader); at < good.size(); at++) {
    std::string bad = good;
    bad[at] ^= 0x20;
    put_file(h.names(), bad);
    Words got = h.offers("doc");
    size_t j = 0;
    for (const std::string& w : whole)
      if (j < got.size() && got[j] == w) j++;
    EXPECT_EQ(got.size(), j) << "byte " << at;
  }
}

// A name's first line always starts a spelling: a file, its sums repaired,
// whose spells bit there is cleared is found out where completion reads it,
// and the offers are the whole index's.
TEST(Complete, AFirstLineWithoutItsSpellingsBitIsFoundOut) {
  Home h;
  write_index(&h, {"\\a\\Doc", "\\b\\doc", "\\c\\src"});
  std::string bad = file_bytes(h.names());
  NamesHeader head;
  memcpy(&head, bad.data(), sizeof head);
  NamesLayout l = names_layout(head);
  ASSERT_EQ(7, bad[l.spells_at]);  // Doc and doc, each a first line, and src
  bad[l.spells_at] = 6;
  names_reseal(&bad[0], bad.size());
  put_file(h.names(), bad);
  EXPECT_EQ(0, h.names_answer("doc"));
  EXPECT_EQ((Words{"Doc", "doc"}), h.offers("doc"));
}

std::string bash_word(const std::string& s) {
  StringFile f;
  put_bash_word(f.get(), s.data(), s.size());
  std::string out;
  EXPECT_TRUE(f.finish(&out));
  return out;
}

// What bash 5.2's printf %q gives in a UTF-8 locale.
TEST(Complete, BashWordsAsPrintfQuotesThem) {
  struct Case {
    std::string name, want;
  } cases[] = {
      {"plain-name_1.2+x@%", "plain-name_1.2+x@%"},
      {"", "''"},
      {"sp ace", "sp\\ ace"},
      {"quo'te", "quo\\'te"},
      {"dq\"x", "dq\\\"x"},
      {"$dollar", "\\$dollar"},
      {"$(touch HACKED)", "\\$\\(touch\\ HACKED\\)"},
      {"back`tick`", "back\\`tick\\`"},
      {"a;b&c|d<e>f", "a\\;b\\&c\\|d\\<e\\>f"},
      {"st*r?[x]{y},z!^", "st\\*r\\?\\[x\\]\\{y\\}\\,z\\!\\^"},
      {"back\\slash", "back\\\\slash"},
      {"~home", "\\~home"},
      {"a~b", "a~b"},
      {"key:~v=~w", "key:\\~v=\\~w"},
      {"#hash#", "\\#hash#"},
      {"-lead", "-lead"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9\\ \xe2\x82\xac"},
      {"caf\xe9", "$'caf\\351'"},
      {"\xed\xa0\x80", "$'\\355\\240\\200'"},  // a surrogate is no UTF-8
      {"ta\tb", "$'ta\\tb'"},
      {"a\x1b[31m'$\\", "$'a\\E[31m\\'$\\\\'"},
      {"del\x7f\x01", "$'del\\177\\001'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, bash_word(c.name)) << c.name;
}

// A completion is put on the command line: a name with a control byte
// (an escape sequence, a bell, DEL) is no offer; bytes above 0x7f are.
TEST(Complete, NamesWithControlBytesAreNoOffers) {
  std::string index =
      "\\a\\doc\x1b]0;t\x07\n\\a\\doc\x01\n\\a\\doc\tx\n\\a\\doc\x7f\n\\a\\doc\xff\xfe\n\\a\\doc\n";
  NamePattern p("doc", 0);
  Candidates c;
  ASSERT_EQ(1, narrow_buffer(&c, index.data(), index.size(), p.get()));
  candidates_rank(&c);
  std::vector<std::string> got;
  complete_components(&c, collect, &got);
  EXPECT_EQ((std::vector<std::string>{"doc", "doc\xff\xfe"}), got);
}

}  // namespace
