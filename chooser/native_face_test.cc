// vorlix's face of the chooser: slashes, UTF-8 cells, typing to filter.
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chooser/chooser.h"
#include "chooser/draw.h"
#include "chooser/filter.h"
#include "chooser/navigation.h"
#include "chooser/state.h"
#include "screen/cell_text.h"
#include "screen/headless.h"
#include "screen/layer.h"
#include "screen/pc_keys.h"

namespace {

// The given paths, all matching, then one that does not.
struct Fixture {
  // The entries point into these strings and `list` points into `entries`, so the fixture must
  // stay alive, and uncopied, while a state uses it.
  std::vector<std::string> paths;
  std::vector<Candidate> entries;
  CandidateList list;
  explicit Fixture(std::vector<std::string> given) : paths(given) {
    paths.push_back("C:\\ZZZ");
    // Runs after the last push_back, since a growing vector may move the strings. The comparison
    // marks every path but the last as matching.
    for (size_t i = 0; i < paths.size(); i++)
      entries.push_back({(char*)paths[i].c_str(), i + 1 < paths.size() ? 1 : NO_MATCH});
    list = {entries.data(), (int)entries.size()};
  }
};

// `format` must take exactly one int; a result longer than 63 characters is cut.
std::vector<std::string> numbered(const char* format, int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) {
    char p[64];
    snprintf(p, sizeof p, format, i);
    v.push_back(p);
  }
  return v;
}

ChooserFilter filter_of(const char* text, int utf8 = 1) {
  ChooserFilter f;
  filter_init(&f, utf8);
  for (const char* p = text; *p; p++) filter_add(&f, (unsigned char)*p);
  return f;
}

TEST(NativeFilter, TermsAsFzfReadsThem) {
  struct Case {
    const char* filter;
    const char* path;
    int want;
  } cases[] = {
      {"alp", "C:\\WORK\\ALPHA\\SRC", 1},  {"ALP", "c:\\work\\alpha", 1},
      {"k/al", "C:\\WORK\\ALPHA", 1},      {"k\\al", "C:\\WORK\\ALPHA", 0},  // as shown
      {"", "C:\\X", 1},                     {"   ", "C:\\X", 1},
      // A plain term: its characters in order, anywhere.
      {"wsrc", "\\home\\webapp\\src", 1},  {"wsrcx", "\\home\\webapp\\src", 0},
      {"crsw", "\\home\\webapp\\src", 0},  {"web src", "\\home\\webapp\\src", 1},
      {"src web", "\\home\\webapp\\src", 1}, {"src lib", "\\home\\webapp\\src", 0},
      // 'term: contiguous.
      {"'wsrc", "\\home\\webapp\\src", 0}, {"'app/s", "\\home\\webapp\\src", 1},
      // ^term at the start of the path as shown, term$ at its end, both: the whole.
      {"^/home", "\\home\\webapp", 1},      {"^home", "\\home\\webapp", 0},
      {"^/HOME/W", "\\home\\webapp", 1},    {"app$", "\\home\\webapp", 1},
      {"web$", "\\home\\webapp", 0},        {"^/home/webapp$", "\\home\\webapp", 1},
      {"^/home$", "\\home\\webapp", 0},     {"^/home/webapp/$", "\\home\\webapp", 0},
      // !term: the path does not hold it, contiguous; with ^ or $ anchored.
      {"!node", "\\x\\node_modules", 0},   {"!node", "\\x\\src", 1},
      {"!nde", "\\x\\node_modules", 1},    {"src !node", "\\x\\node\\src", 0},
      {"!^/x", "\\x\\src", 0},             {"!^/src", "\\x\\src", 1},
      {"!src$", "\\x\\src", 0},            {"!src$", "\\x\\srcs", 1},
      {"!^/x/src$", "\\x\\src", 0},        {"!^/x$", "\\x\\src", 1},
      // As fzf combines them: 'x$ is x anywhere, !'x is not x as a subsequence.
      {"'ap$", "\\home\\webapp", 1},       {"'ap$", "\\home\\webapp\\src", 1},
      {"!'wsc", "\\home\\webapp\\src", 0}, {"!'wsz", "\\home\\webapp\\src", 1},
      // Operators alone ask for nothing; a lone $ is a character.
      {"! ^ ' !^ ^$", "\\x", 1},            {"$", "\\x", 0},
      {"$", "\\a$b", 1},                    {"a$b", "\\a$b", 1},
      // Letters of every script fold, Latin ones without their accents.
      {"cafe", "C:\\CAF\xc3\x89", 1},        {"CAF\xc3\x89", "C:\\cafe", 1},
      {"caf\xc3\xa9", "C:\\Cafe\xcc\x81", 1}, {"cafe$", "C:\\caf\xc3\xa9", 1},
      {"stra\xc3\x9f" "e", "\\STRASSE", 1},   {"\xcf\x89", "\\\xce\xa9", 1},
      {"\xce\xb1", "\\\xce\xac", 0},          // Greek keeps its accents
      // Characters beyond ASCII match whole, in order, four bytes too.
      {"\xe6\x97\xa5\xe6\x9c\xac", "\\\xe6\x97\xa5x\xe6\x9c\xac", 1},
      {"\xe6\x97\xa5\xe6\x9c\xac", "\\\xe6\x9c\xac\xe6\x97\xa5", 0},
      {"x\xf0\x9f\x98\x80", "\\ax\xf0\x9f\x98\x80", 1}, {"\xf0\x9f\x98\x80", "\\\xf0\x9f\x98\x81", 0},
      {"\xf4\x8f\xbf\xbf", "\\a\xf4\x8f\xbf\xbf", 1},   {"\xf0\x90\x90\x80", "\\\xf0\x90\x90\xa8", 1},
      // A byte that is no UTF-8 is a character of its own.
      {"\xff" "a", "\\\xffxa", 1},
      // A character still being typed waits for its last byte.
      {"caf\xc3", "C:\\cafe", 1},           {"caf\xc3\xa9", "C:\\cafx", 0},
  };
  for (const Case& c : cases) {
    ChooserFilter f = filter_of(c.filter);
    EXPECT_EQ(c.want, filter_matches(&f, c.path)) << c.filter << " in " << c.path;
  }
  // Without UTF-8 each byte is a character of its own, and only a to z fold.
  ChooserFilter bytes = filter_of("\xc3\xa9", 0);
  EXPECT_EQ(0, filter_matches(&bytes, "C:\\CAF\xc3\x89"));
  EXPECT_EQ(1, filter_matches(&bytes, "C:\\CAF\xc3\xa9"));
}

TEST(NativeFilter, TypingAndTakingAway) {
  ChooserFilter f = filter_of("");
  EXPECT_STREQ("", f.text);
  // What types: printable ASCII and the bytes of characters past it.
  const struct {
    int code, takes;
  } codes[] = {{'\t', 0}, {0x1F, 0}, {' ', 1}, {'~', 1}, {PC_DEL, 0}, {0x80, 1}, {0xFF, 1}, {0x100, 0}, {-1, 0}};
  for (const auto& c : codes) EXPECT_EQ(c.takes, filter_takes(c.code)) << c.code;
  EXPECT_EQ(0, filter_add(&f, '\t'));
  EXPECT_EQ(0, filter_add(&f, PC_DEL));
  EXPECT_EQ(0, filter_add(&f, -1));
  EXPECT_EQ(1, filter_add(&f, 'a'));
  for (unsigned char b : std::string("\xe6\x97\xa5\xc3\xa9")) EXPECT_EQ(1, filter_add(&f, b));
  EXPECT_EQ(1, filter_drop_char(&f, 1));
  EXPECT_STREQ("a\xe6\x97\xa5", f.text);
  EXPECT_EQ(1, filter_drop_char(&f, 0));  // without UTF-8 a byte is a character
  EXPECT_STREQ("a\xe6\x97", f.text);
  EXPECT_EQ(1, filter_drop_char(&f, 1));  // a cut sequence goes a byte at a time
  EXPECT_STREQ("a\xe6", f.text);
  EXPECT_EQ(1, filter_clear(&f));
  EXPECT_EQ(0, filter_clear(&f));
  EXPECT_EQ(0, filter_drop_char(&f, 1));
  for (int i = 0; i < FILTER_MAX + 5; i++) filter_add(&f, 'x');
  EXPECT_EQ(FILTER_MAX - 1, f.len);
}

// Four-byte characters type byte by byte and go with one Backspace, up to
// U+10FFFF; past it the bytes are no character, and go one at a time.
TEST(NativeFilter, FourByteCharactersUpToTheLastCodePoint) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> after_each_backspace;
  } cases[] = {
      {"U+1F600", "a\xf0\x9f\x98\x80", {"a", ""}},
      {"U+10000, the first", "a\xf0\x90\x80\x80", {"a", ""}},
      {"U+10FFFF, the last", "a\xf4\x8f\xbf\xbf", {"a", ""}},
      {"two of them", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", {"\xf0\x9f\x98\x80", ""}},
      {"just past U+10FFFF", "a\xf4\x90\x80\x80", {"a\xf4\x90\x80", "a\xf4\x90", "a\xf4", "a", ""}},
      {"a lead byte past F4", "a\xf5\x80\x80\x80", {"a\xf5\x80\x80", "a\xf5\x80", "a\xf5", "a", ""}},
      {"an overlong form", "a\xf0\x8f\xbf\xbf", {"a\xf0\x8f\xbf", "a\xf0\x8f", "a\xf0", "a", ""}},
      {"five continuation bytes", "\xf0\x9f\x98\x80\x80", {"\xf0\x9f\x98\x80", ""}},
  };
  for (const Case& c : cases) {
    ChooserFilter f = filter_of("");
    for (unsigned char b : c.typed) EXPECT_EQ(1, filter_add(&f, b)) << c.what;
    EXPECT_EQ(c.typed, f.text) << c.what;
    for (const std::string& want : c.after_each_backspace) {
      EXPECT_EQ(1, filter_drop_char(&f, 1)) << c.what;
      EXPECT_EQ(want, std::string(f.text, (size_t)f.len)) << c.what;
    }
    EXPECT_EQ(0, filter_drop_char(&f, 1)) << c.what;
  }
}

std::vector<int> entries_shown(ChooserFilter* f, const Fixture& fx) {
  std::vector<int> shown(fx.entries.size());
  shown.resize((size_t)filter_entries(f, &fx.list, (int)fx.entries.size() - 1, shown.data()));
  return shown;
}

// Types `keys` into `typing` (DEL is Backspace, Ctrl+U clears), checking
// after each that it shows what a filter made afresh from its text shows.
void type_like_a_fresh_filter(ChooserFilter* typing, const char* keys, const Fixture& fx, const std::string& label) {
  for (const char* k = keys; *k; k++) {
    if (*k == '\x7f') filter_drop_char(typing, 1);
    else if (*k == '\x15') filter_clear(typing);
    else filter_add(typing, (unsigned char)*k);
    std::vector<int> got = entries_shown(typing, fx);
    ChooserFilter fresh = filter_of(typing->text);
    EXPECT_EQ(entries_shown(&fresh, fx), got) << typing->text << label;
    filter_release(&fresh);
  }
}

TEST(NativeFilter, ContiguousFirstThenTheRestEachInTheListsOrder) {
  Fixture fx({"\\a\\w-s-r-c", "\\b\\wsrc", "\\c\\nothing", "\\d\\web\\src", "\\e\\wsrcx", "\\f\\WSRC"});
  struct Case {
    const char* filter;
    std::vector<int> shown;
  } cases[] = {
      {"wsrc", {1, 4, 5, 0, 3}},
      {"ws rc", {1, 4, 5, 0, 3}},
      {"src w", {1, 3, 4, 5, 0}},  // w is one character: contiguous wherever it is
      {"'wsrc", {1, 4, 5}},        // no plain term: one group
      {"wsrc !^/b", {4, 5, 0, 3}},
      {"wsrc !'zq", {1, 4, 5, 0, 3}},  // a ! term stands apart from the groups
      {"^/a", {0}},  // the first path from its first byte
      {"", {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    ChooserFilter f = filter_of(c.filter);
    EXPECT_EQ(c.shown, entries_shown(&f, fx)) << c.filter;
    // The first change with terms folds the paths, for the changes after.
    EXPECT_EQ(c.filter[0] ? 6 : 0, f.entries) << c.filter;
    filter_release(&f);
  }
}

// The paths are folded once, before the first key, and kept for every
// change after, paths far longer than the room first made for them too.
TEST(NativeFilter, PreparedPathsAreKeptLongOnesToo) {
  std::string deep = "\\" + std::string(300, 'd');
  Fixture fx({deep + "\\src", "\\b", deep + "\\web", "\\src"});
  ChooserFilter f = filter_of("");
  filter_prepare(&f, &fx.list, (int)fx.entries.size() - 1);
  EXPECT_EQ(4, f.entries);
  struct Case {
    char key;
    std::vector<int> shown;
  } cases[] = {{'s', {0, 3}}, {'r', {0, 3}}, {'\x7f', {0, 3}}, {'\x7f', {0, 1, 2, 3}}, {'w', {2}}};
  for (const Case& c : cases) {
    if (c.key == '\x7f') filter_drop_char(&f, 1);
    else filter_add(&f, c.key);
    EXPECT_EQ(c.shown, entries_shown(&f, fx)) << f.text;
    EXPECT_EQ(4, f.entries) << f.text;
  }
  filter_release(&f);
}

// Typing on, Backspace and Ctrl+U, in every operator: what each change
// shows is what a fresh filter of the same text shows, whether the last
// one was narrowed (typing at the end of a term) or not (a ! term grows).
TEST(NativeFilter, EveryChangeShowsWhatAFreshFilterWould) {
  std::vector<std::string> paths;
  const char* parts[] = {"\\home", "\\src", "\\web", "\\node", "\\caf\xc3\xa9", "\\x$", "\\s", "\\rc"};
  for (int i = 0; i < 200; i++) {
    std::string p;
    for (int k = 0, n = 1 + i % 4; k < n; k++) p += parts[(i * 7 + k * 3 + k * i) % 8];
    paths.push_back(p);
  }
  Fixture fx(paths);
  const char* keys = "src !no^de$ 'we\x7f\x7f\x7f" "b\x15^/home s$ !'sc\x7f" "e caf\xc3\xa9 !x";
  for (int prepared = 0; prepared < 2; prepared++) {
    ChooserFilter typing;
    filter_init(&typing, 1);
    // The chooser folds the paths before the first key.
    if (prepared) filter_prepare(&typing, &fx.list, (int)fx.entries.size() - 1);
    type_like_a_fresh_filter(&typing, keys, fx, prepared ? ", prepared" : "");
    filter_release(&typing);
  }
}

// The filter's memory in a test: it runs out after a number of requests,
// keeps the blocks it has handed out, and puts a backslash just past each,
// where nothing may be written (folding turns backslashes into slashes).
struct TestMemory {
  int requests_left;
  std::map<void*, size_t> live;
  int overruns;
} g_memory;

int overran(void* block) {
  return ((char*)block)[g_memory.live[block]] != '\\';
}

void* test_grow(void* block, size_t size) {
  if (g_memory.requests_left-- <= 0) return NULL;
  if (block) {
    g_memory.overruns += overran(block);
    g_memory.live.erase(block);
  }
  char* got = (char*)realloc(block, size + 1);
  got[size] = '\\';
  g_memory.live[got] = size;
  return got;
}

void test_give_back(void* block) {
  if (!block) return;
  g_memory.overruns += overran(block);
  g_memory.live.erase(block);
  free(block);
}

// When memory for the folded paths runs out, at any of its requests (the
// growths of the room for the paths the last), nothing is kept and each
// path is folded as it is tested: every change shows what a filter with
// memory would, and everything goes back, what was folded for fewer
// entries too. The first path fills its room to the last byte (each of its
// characters folds to three times its bytes).
TEST(NativeFilter, WithoutMemoryEachPathIsFoldedAsItIsTested) {
  std::string deep = "\\" + std::string(1900, 'd'), full;
  for (int i = 0; i < 64; i++) full += "\xce\x90";  // ΐ: ι and two accents
  Fixture fx({full, deep + "\\src", deep + "\\web", "\\s\\r\\c", "\\web", deep});
  const int matches = (int)fx.entries.size() - 1;
  struct Case {
    int requests;      // granted before memory runs out
    int kept;          // entries whose folded paths are kept
    int prepared_for;  // the entries folded before the first key
  } cases[] = {{0, 0, matches}, {1, 0, matches}, {2, 0, matches}, {3, 0, matches}, {4, 0, matches},
               {100, matches, matches}, {100, matches, 2}};
  const char* keys = "src\x7f\x7f\x7f" "d !web\x15w" "eb\x15z\x15\xce\x90";
  for (const Case& c : cases) {
    g_memory = TestMemory{c.requests, {}, 0};
    ChooserFilter typing;
    filter_init(&typing, 1);
    typing.grow = test_grow;
    typing.give_back = test_give_back;
    filter_prepare(&typing, &fx.list, c.prepared_for);
    type_like_a_fresh_filter(&typing, keys, fx, ", " + std::to_string(c.requests) + " requests");
    EXPECT_EQ(c.kept, typing.entries) << c.requests << " requests";
    filter_release(&typing);
    EXPECT_EQ(0u, g_memory.live.size()) << c.requests << " requests";
    EXPECT_EQ(0, g_memory.overruns) << c.requests << " requests";
  }
}

// The sideways shift is left out here; the screen tests read it from the state.
struct View {
  int count, sel, top;
};

// Feeds codes as the key loop does: a 0 takes the next code as a scan code.
View feed(ChooserState* st, const CandidateList* list, const std::vector<int>& codes) {
  for (size_t i = 0; i < codes.size(); i++) {
    if (codes[i] != 0) {
      chooser_filter_key(st, list, codes[i]);
      continue;
    }
    // Takes the code after the 0, so a 0 must not come last in `codes`.
    int scan = codes[++i];
    // Scan codes are consumed but have no effect while nothing is shown, as in native_key_loop.
    if (st->count > 0 && !chooser_vertical_key(st, scan)) chooser_sideways_key(st, list, scan);
  }
  return View{st->count, st->sel, st->top};
}

std::vector<int> typed(const char* s) {
  std::vector<int> v;
  for (const char* p = s; *p; p++) v.push_back((unsigned char)*p);
  return v;
}

std::vector<int> join(std::vector<std::vector<int>> parts) {
  std::vector<int> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(NativeKeys, FilterAndView) {
  // 40 entries: ALPHA0..ALPHA9 and BETA10..BETA39.
  std::vector<std::string> paths = numbered("C:\\WORK\\ALPHA%d", 10);
  for (auto& p : numbered("C:\\WORK\\BETA%d", 40)) paths.push_back(p);
  paths.erase(paths.begin() + 10, paths.begin() + 20);
  const int D = SCAN_DOWN, PGDN = SCAN_PGDN, END = SCAN_CTRL_END;
  struct Case {
    const char* what;
    std::vector<int> codes;
    View want;
  } cases[] = {
      {"nothing typed", {}, {40, 0, 0}},
      {"typing narrows, order kept", typed("alp"), {10, 0, 0}},
      {"case folded, slash as shown", typed("K/ALPHA1"), {1, 0, 0}},
      {"Backspace brings entries back", join({typed("alpha1"), {PC_DEL}}), {10, 0, 0}},
      {"Ctrl+H is Backspace too", join({typed("alpha1"), {PC_BACKSPACE}}), {10, 0, 0}},
      {"Ctrl+U clears", join({typed("beta3"), {PC_CTRL_U}}), {40, 0, 0}},
      {"Backspace on nothing changes nothing", join({{0, D}, {PC_DEL}}), {40, 1, 0}},
      {"a filter change puts the highlight on the first", join({{0, END}, typed("beta")}), {30, 0, 0}},
      {"none shown", typed("gamma"), {0, 0, 0}},
      {"none shown: keys do nothing", join({typed("gamma"), {0, D, 0, PGDN, 0, END}}), {0, 0, 0}},
      {"Ctrl+End keeps top in the list", {0, END}, {40, 39, 21}},
      {"PgDn twice: top within the list", {0, PGDN, 0, PGDN}, {40, 38, 21}},
      {"fewer shown than the page: PgDn keeps top 0", join({typed("alpha"), {0, PGDN}}), {10, 9, 0}},
      {"fewer shown than the page: Ctrl+End keeps top 0", join({typed("alpha"), {0, END}}), {10, 9, 0}},
      {"a space types once something is typed: two terms", typed("a 1"), {13, 0, 0}},
      {"tab and control codes type nothing", join({typed("alpha"), {9, 1, 31}}), {10, 0, 0}},
  };
  for (const Case& c : cases) {
    Fixture f(paths);
    ChooserState st;
    ASSERT_EQ(1, chooser_init_native(&st, &f.list, 80, 25, TextStyle{0, 1}));
    View v = feed(&st, &f.list, c.codes);
    EXPECT_EQ(c.want.count, v.count) << c.what;
    EXPECT_EQ(c.want.sel, v.sel) << c.what;
    EXPECT_EQ(c.want.top, v.top) << c.what;
    EXPECT_EQ(19, st.page) << c.what;  // the window keeps its size
    chooser_release_state(&st);
  }
}

// The vertical keys are the engine's; the face only keeps `top` within
// 0..max(0, shown - page).
TEST(NativeKeys, VerticalKeysAsTheEngineWithTopInTheList) {
  const int PGDN = SCAN_PGDN, PGUP = SCAN_PGUP, UP = SCAN_UP, DOWN = SCAN_DOWN;
  struct Case {
    int matches;
    std::vector<int> scans;
  } cases[] = {
      {30, {PGDN}}, {30, {PGDN, PGDN, PGUP}}, {40, {PGDN, PGDN}}, {40, {PGDN, PGDN, PGDN, PGUP}},
      {45, {PGDN, PGDN, PGDN}}, {22, {PGDN, UP, UP}}, {2, {PGDN}}, {30, {DOWN, DOWN, DOWN}},
      {30, {SCAN_CTRL_END, SCAN_CTRL_HOME}},
  };
  for (const Case& c : cases) {
    Fixture f(numbered("C:\\DIR%03d", c.matches));
    ChooserState face;
    ASSERT_EQ(1, chooser_init_native(&face, &f.list, 80, 25, TextStyle{0, 1}));
    for (int scan : c.scans) {
      // Both sides start each key from the same position, because the copy is taken anew from
      // `face` every time. With `native` off, the copy moves by the plain rules. Only `face` is
      // released afterwards.
      ChooserState engine = face;
      engine.native = 0;
      chooser_vertical_key(&engine, scan);
      chooser_vertical_key(&face, scan);
      // The highest top that still fills the window, or 0 when everything fits: 40 entries and 19
      // rows give 21, so a plain top of 36 is expected as 21.
      int last_top = engine.count - engine.page > 0 ? engine.count - engine.page : 0;
      int want_top = engine.top < 0 ? 0 : engine.top > last_top ? last_top : engine.top;
      EXPECT_EQ(engine.sel, face.sel) << c.matches;
      EXPECT_EQ(want_top, face.top) << c.matches;
    }
    chooser_release_state(&face);
  }
}

// Runs this face on a headless screen under a chosen locale, which decides between UTF-8 cells and
// one glyph per byte.
class NativeScreen : public ::testing::Test {
 protected:
  void TearDown() override {
    wm_exit();
    screen_use_terminal();
    // The locale and the environment belong to the whole process, so both are put back for the
    // tests that follow.
    setlocale(LC_CTYPE, "C");
    unsetenv("LC_ALL");
  }
  void start(int cols, int rows, const char* locale, const std::vector<int>& keys = {}) {
    // LC_ALL outranks LC_CTYPE and LANG, so the chosen locale holds whatever the environment sets.
    // It has to be in place before the chooser is set up.
    setenv("LC_ALL", locale, 1);
    keys_ = keys;
    screen_use_headless(cols, rows, keys_.data(), (int)keys_.size(), NULL);
    ASSERT_EQ(1, wm_init(2));
  }
  // Keeps the codes alive for the headless screen, which is given a pointer to them.
  std::vector<int> keys_;
};

// What a terminal would show of screen row y, columns x0..x1: glyph cells
// as their byte, text cells as their UTF-8, wide characters' right halves
// as nothing.
std::string row_shown(int x0, int x1, int y) {
  std::string s;
  for (int x = x0; x <= x1; x++) {
    const ScreenCell* c = screen_cell(x, y);
    if (c->text == CELL_TEXT_TAIL) continue;
    char bytes[CELL_TEXT_BYTES_MAX];
    // A nonzero `text` stands for UTF-8 of possibly several bytes, so the returned string can be
    // longer than the number of columns read.
    if (c->text)
      s.append(bytes, cell_text_bytes(c->text, bytes));
    else
      s += (char)c->ch;
  }
  return s;
}

TEST_F(NativeScreen, SlashesUtf8CellsAndMarkers) {
  start(30, 12, "C.UTF-8");
  // 24 cells of text per row on 30 columns.
  std::string wide = "C:\\" + std::string(18, 'w') + "\xe6\x97\xa5\xe6\x9c\xac";
  Fixture f({"C:\\caf\xc3\xa9", wide, "C:\\e\xcc\x81t\xe9"});
  ChooserState st;
  ASSERT_EQ(1, chooser_setup(&st, &f.list, 30, 12, 1));
  chooser_redraw(&st, &f.list);
  EXPECT_EQ(" C:/caf\xc3\xa9" + std::string(16, ' '), row_shown(3, 26, 3));
  EXPECT_EQ(" C:/" + std::string(18, 'w') + " \x1a", row_shown(3, 26, 4));  // not split
  // The invalid byte: one cell, the replacement character.
  EXPECT_EQ(" C:/e\xcc\x81t\xef\xbf\xbd" + std::string(17, ' '), row_shown(3, 26, 5));
  EXPECT_EQ(0xFFFDu, screen_cell(9, 5)->text);
  feed(&st, &f.list, {0, SCAN_DOWN});
  chooser_redraw(&st, &f.list);
  feed(&st, &f.list, {0, SCAN_END});
  chooser_redraw(&st, &f.list);
  EXPECT_EQ(3, st.hoff);  // 25 cells, 22 shown: the last character at the right edge
  EXPECT_EQ("\x1b" + std::string(18, 'w') + "\xe6\x97\xa5\xe6\x9c\xac ", row_shown(3, 26, 4));
  feed(&st, &f.list, {0, SCAN_LEFT});
  EXPECT_EQ(2, st.hoff);
  feed(&st, &f.list, {0, SCAN_RIGHT, 0, SCAN_RIGHT});
  EXPECT_EQ(3, st.hoff);  // Right stops where End does
  chooser_release_state(&st);
}

TEST_F(NativeScreen, WithoutUtf8OneGlyphPerByte) {
  start(80, 25, "C");
  Fixture f({"C:\\caf\xc3\xa9", "D:\\X"});
  ChooserState st;
  ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25, 1));
  chooser_redraw(&st, &f.list);
  // The two bytes after "caf" fill columns 10 and 11, one each, which leaves column 12 as the only
  // blank.
  EXPECT_EQ(" C:/caf\xc3\xa9 ", row_shown(3, 12, 3));
  EXPECT_EQ(0u, screen_cell(9, 3)->text);
  chooser_release_state(&st);
}

TEST_F(NativeScreen, FilterLineAndIndicator) {
  start(80, 25, "C.UTF-8");
  Fixture f(numbered("C:\\DIR%03d", 30));
  ChooserState st;
  ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25, 1));
  feed(&st, &f.list, typed("'r01"));
  chooser_redraw(&st, &f.list);
  EXPECT_EQ("\xc0\xc4\xb4'r01\xc3\xc4", row_shown(2, 10, 22));
  EXPECT_EQ("\xb4  1%\xc3", row_shown(71, 76, 2));
  EXPECT_EQ(" C:/DIR010 ", row_shown(3, 13, 3));
  EXPECT_EQ(std::string(74, ' '), row_shown(3, 76, 13));  // 10 shown, the window keeps its rows
  feed(&st, &f.list, typed("x"));
  chooser_redraw(&st, &f.list);
  EXPECT_EQ("\xb4  0%\xc3", row_shown(71, 76, 2));
  feed(&st, &f.list, {PC_CTRL_U});
  chooser_redraw(&st, &f.list);
  EXPECT_EQ("\xc0" + std::string(74, '\xc4') + "\xd9", row_shown(2, 77, 22));
  chooser_release_state(&st);
}

// The bottom line holds 71 cells of filter on 80 columns: a longer one
// shows its end after the left marker, its tees in place and the corners
// untouched.
TEST_F(NativeScreen, FilterLongerThanItsLineShowsItsEnd) {
  start(80, 25, "C.UTF-8");
  Fixture f(numbered("C:\\DIR%03d", 30));
  for (int length : {70, 71, 72, 100, FILTER_MAX - 1}) {
    std::string filter;
    for (int i = 0; i < length; i++) filter += (char)('a' + i % 26);
    ChooserState st;
    ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25, 1));
    feed(&st, &f.list, typed(filter.c_str()));
    chooser_redraw(&st, &f.list);
    std::string shown = filter.size() > 71 ? "\x1b" + filter.substr(filter.size() - 70) : filter;
    std::string rule(71 - shown.size(), '\xc4');
    EXPECT_EQ("\xc0\xc4\xb4" + shown + "\xc3" + rule + "\xd9", row_shown(2, 77, 22)) << length;
    chooser_release_state(&st);
    wm_exit();
    ASSERT_EQ(1, wm_init(2));
  }
  // Wide characters: 36 of them take 72 cells; 35 show after the marker.
  std::string wide;
  for (int i = 0; i < 36; i++) wide += "\xe6\x97\xa5";
  ChooserState st;
  ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25, 1));
  feed(&st, &f.list, typed(wide.c_str()));
  chooser_redraw(&st, &f.list);
  EXPECT_EQ("\xc0\xc4\xb4\x1b" + wide.substr(3) + "\xc3\xd9", row_shown(2, 77, 22));
  chooser_release_state(&st);
}

// Narrow windows: the title goes first where the top line is short, whole;
// the percentage keeps its sign down to the smallest window. At 9 columns
// it shows without padding, and 100% takes the right corner's cell.
TEST_F(NativeScreen, NarrowTopLine) {
  struct Case {
    int cols, entries, downs;
    std::string top;   // corners included
    std::string back;  // after Up from the last of 100
  } cases[] = {
      {31, 2, 0, "\xda\xc4\xc4\xc4\xc4\xc4\xb4Vorlix v2.31\xc3\xb4  1%\xc3\xbf", ""},  // the engine's
      {30, 2, 0, "\xda\xc4\xc4\xb4Vorlix v2.31\xc3\xc4\xc4\xb4  1%\xc3\xbf", ""},
      {26, 2, 0, "\xda\xb4Vorlix v2.31\xc3\xb4  1%\xc3\xbf", ""},
      {25, 2, 0, "\xdaVorlix v2.31\xc4\xb4  1%\xc3\xbf", ""},  // the title without its tees
      {24, 2, 0, "\xdaVorlix v2.31\xb4  1%\xc3\xbf", ""},
      {23, 2, 0, "\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xb4  1%\xc3\xbf", ""},  // no title
      {12, 2, 0, "\xda\xb4  1%\xc3\xbf", ""},
      {12, 2, 1, "\xda\xb4 51%\xc3\xbf", ""},
      {12, 100, 99, "\xda\xb4" "100%\xc3\xbf", "\xda\xb4 99%\xc3\xbf"},
      {11, 2, 0, "\xda\xc4  1%\xbf", ""},  // no tees
      {11, 2, 1, "\xda\xc4 51%\xbf", ""},
      {11, 100, 99, "\xda\xc4" "100%\xbf", "\xda\xc4 99%\xbf"},
      {10, 2, 0, "\xda  1%\xbf", ""},
      {10, 2, 1, "\xda 51%\xbf", ""},
      {10, 100, 99, "\xda" "100%\xbf", "\xda 99%\xbf"},
      {9, 2, 0, "\xda\xc4" "1%\xbf", ""},  // no padding
      {9, 2, 1, "\xda" "51%\xbf", ""},
      {9, 100, 99, "\xda" "100%", "\xda" "99%\xbf"},  // both corners but for 100
  };
  for (const Case& c : cases) {
    start(c.cols, 10, "C");
    Fixture f(numbered("A\\X%d", c.entries));
    ChooserState st;
    ASSERT_EQ(1, chooser_setup(&st, &f.list, c.cols, 10, 1));
    for (int i = 0; i < c.downs; i++) feed(&st, &f.list, {0, SCAN_DOWN});
    chooser_redraw(&st, &f.list);
    EXPECT_EQ(c.top, row_shown(2, c.cols - 3, 2)) << c.cols << " columns, entry " << c.downs;
    size_t title = c.top.find("Vorlix");
    if (title != std::string::npos) {
      EXPECT_EQ(TITLE_ATTR, screen_cell(2 + (int)title, 2)->attr) << c.cols;
    }
    if (!c.back.empty()) {
      feed(&st, &f.list, {0, SCAN_UP});
      chooser_redraw(&st, &f.list);
      EXPECT_EQ(c.back, row_shown(2, c.cols - 3, 2)) << c.cols;
    }
    chooser_release_state(&st);
    wm_exit();
  }
}

// The filter in a short bottom line: its lead cell goes first, then its
// tees; one longer than the line shows its end after the left marker.
TEST_F(NativeScreen, NarrowFilterLine) {
  struct Case {
    int cols;
    const char* filter;
    std::string bottom;  // between the corners
  } cases[] = {
      {80, "alpha", "\xc4\xb4" "alpha\xc3" + std::string(66, '\xc4')},
      {14, "alpha", "\xc4\xb4" "alpha\xc3"},
      {13, "alpha", "\xb4" "alpha\xc3"},
      {12, "alpha", "\xb4\x1b" "pha\xc3"},
      {14, "alphabet", "\xc4\xb4\x1b" "abet\xc3"},
      {11, "alpha", "\xb4\x1bha\xc3"},
      {9, "a", "\xb4" "a\xc3"},
      {9, "ab", "ab\xc4"},
      {9, "abc", "abc"},
      {9, "alpha", "\x1bha"},
  };
  for (const Case& c : cases) {
    start(c.cols, 10, "C");
    Fixture f(numbered("ALPHABET\\%d", 3));
    ChooserState st;
    ASSERT_EQ(1, chooser_setup(&st, &f.list, c.cols, 10, 1));
    feed(&st, &f.list, typed(c.filter));
    chooser_redraw(&st, &f.list);
    EXPECT_EQ(c.bottom, row_shown(3, c.cols - 4, 6)) << c.cols << ", " << c.filter;
    chooser_release_state(&st);
    wm_exit();
  }
}

// A terminal that changed size: the window laid out for it, the filter,
// the highlight and the first shown entry kept where they fit.
TEST_F(NativeScreen, LaidOutAgainForANewSize) {
  start(80, 25, "C.UTF-8");
  std::vector<std::string> paths = numbered("C:\\DIR%03d", 50);
  for (auto& p : numbered("C:\\OTHER%d", 10)) paths.push_back(p);
  paths.push_back("C:\\DIR\\" + std::string(100, 'x'));
  Fixture f(paths);
  ChooserState st;
  ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25, 1));
  std::vector<int> downs;
  for (int i = 0; i < 25; i++) downs.insert(downs.end(), {0, SCAN_DOWN});
  feed(&st, &f.list, join({typed("dir"), downs}));
  ASSERT_EQ(51, st.count);
  ASSERT_EQ(25, st.sel);

  ASSERT_EQ(1, chooser_relayout(&st, &f.list, 60, 12));
  chooser_redraw(&st, &f.list);
  EXPECT_EQ(6, st.page);
  EXPECT_EQ(54, st.inner);
  EXPECT_EQ(25, st.sel);
  EXPECT_EQ(20, st.top);  // as little moved as shows the highlight
  EXPECT_STREQ("dir", st.filter.text);
  EXPECT_EQ("\xda", row_shown(2, 2, 2));
  EXPECT_EQ("\xb4 50%\xc3\xbf", row_shown(51, 57, 2));  // the right edge and the percentage
  EXPECT_EQ("\xc0\xc4\xb4" "dir\xc3", row_shown(2, 8, 9));
  EXPECT_EQ("\xd9", row_shown(57, 57, 9));
  EXPECT_EQ(" C:/DIR025", row_shown(3, 12, 8));
  EXPECT_EQ(HIGHLIGHT_ATTR, screen_cell(3, 8)->attr);

  // Larger again: the first shown entry stays where the list still fills the window.
  ASSERT_EQ(1, chooser_relayout(&st, &f.list, 80, 25));
  EXPECT_EQ(19, st.page);
  EXPECT_EQ(20, st.top);

  // Too small for the window: nothing changes, the old layout stays.
  EXPECT_EQ(0, chooser_relayout(&st, &f.list, 8, 25));
  EXPECT_EQ(0, chooser_relayout(&st, &f.list, 80, 6));
  EXPECT_EQ(19, st.page);
  EXPECT_EQ(74, st.inner);

  // The long path scrolled to its end: wider, it shows from further left.
  feed(&st, &f.list, {0, SCAN_CTRL_END, 0, SCAN_END});
  ASSERT_EQ(107 - 72, st.hoff);
  ASSERT_EQ(1, chooser_relayout(&st, &f.list, 100, 25));
  EXPECT_EQ(107 - 92, st.hoff);
  ASSERT_EQ(1, chooser_relayout(&st, &f.list, 120, 25));
  EXPECT_EQ(0, st.hoff);
  chooser_release_state(&st);
}

// The result is the path as stored, with backslashes, though slashes are shown. After "two" the
// highlight is on position 0 of the shown entries, yet the third list entry is returned, so the
// position must be mapped back through the filter.
TEST_F(NativeScreen, RunPicksAsTyped) {
  std::vector<std::string> paths = {"C:\\WORK\\BETA", "C:\\WORK\\ALPHA\\ONE", "C:\\WORK\\ALPHA\\TWO"};
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string result;
  } cases[] = {
      {"Space picks while nothing is typed", {0, SCAN_DOWN, PC_SPACE}, "C:\\WORK\\ALPHA\\ONE"},
      {"typed, then Enter", join({typed("two"), {PC_ENTER}}), "C:\\WORK\\ALPHA\\TWO"},
      {"Space types once something is typed", join({typed("a"), {PC_SPACE, PC_DEL, 0, SCAN_DOWN, PC_ENTER}}),
       "C:\\WORK\\ALPHA\\ONE"},
      {"Enter with nothing shown does nothing",
       join({typed("q"), {PC_ENTER, PC_DEL}, typed("beta"), {PC_ENTER}}), "C:\\WORK\\BETA"},
      {"Esc", join({typed("alp"), {PC_ESC}}), ""},
  };
  for (const Case& c : cases) {
    start(80, 25, "C.UTF-8", c.keys);
    Fixture f(paths);
    char result[LINE_BUF_SIZE] = "junk";
    EXPECT_EQ(1, chooser_run_native(&f.list, 80, 25, result)) << c.what;
    EXPECT_EQ(c.result, result) << c.what;
    EXPECT_EQ((int)c.keys.size(), headless_keys_read()) << c.what;
    EXPECT_EQ(0, headless_terminal_held()) << c.what;
    wm_exit();
  }
}

}  // namespace
