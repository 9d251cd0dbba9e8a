/*
 * Turns the words typed so far into completions: command_complete picks by the earlier words
 * between fixed lists, filtered by prefix, and names looked up in the index. Names go through
 * complete_names, which gathers candidates, orders them by use and has complete_components emit
 * each distinct last component. The emit callback takes an opaque context, which lets
 * complete_offer receive its OfferStyle as a void pointer. Having nothing to offer is no error:
 * the status is 0 either way.
 */
#include "tool/complete.h"

#include <stdio.h>
#include <string.h>

#include <string_view>
#include <vector>

#include "index/line_component.h"
#include "index/line_rules.h"
#include "index/name_table.h"
#include "tool/bash_word.h"
#include "index/use_order.h"
#include "tool/lookup.h"
#include "tool/use_counts.h"

static const char* const kFirstWords[] = {"/scan", "/list", "/forget", "/add", "/init", "/clear", "md",
                                          "rd", "init", "copyright", "help", "--help", "--version"};
static const char* const kShells[] = {"bash", "zsh", "fish", "sh", "dash", "ksh", "mksh", "elvish", "xonsh", "tcsh"};
static const char* const kScanOptions[] = {"--hidden", "--one-file-system", "--exclude", "--quiet"};
static const char* const kAfterName[] = {"/e"};

static int starts_with(const char* s, const char* prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

// Standard output is checked once, as the run ends.
void complete_offer(void* style, const char* s, size_t n) {
  const OfferStyle* o = (const OfferStyle*)style;
  if (o->bash) {
    size_t cut = strlen(o->cut);
    // The length is tested first so that memcmp stays within the offer. With a cut of key: the
    // offer key:val is written as val, while kay:val is left out.
    if (n < cut || memcmp(s, o->cut, cut) != 0) return;
    put_bash_word(stdout, s + cut, n - cut);
  } else {
    fwrite(s, 1, n, stdout);
  }
  fputc('\n', stdout);
}

static void print_words(const OfferStyle* style, const char* const* words, size_t n,
                        const char* prefix) {
  for (size_t i = 0; i < n; i++)
    if (starts_with(words[i], prefix)) complete_offer((void*)style, words[i], strlen(words[i]));
}

static int is_first_word(const char* w) {
  for (const char* k : kFirstWords)
    if (strcmp(k, w) == 0) return 1;
  return strcmp(w, "-h") == 0 || strcmp(w, "--") == 0;
}

void complete_components(const Candidates* c, void (*emit)(void*, const char*, size_t), void* ctx) {
  NameTable seen;
  std::vector<std::string_view> offered;
  for (const Line& l : c->items) {
    if (offered.size() >= COMPLETE_OFFERS_MAX) break;
    std::string_view comp = line_last_component(l.text, l.len);
    if (comp.empty() || !index_name_typeable(comp.data(), comp.size())) continue;
    uint32_t at;
    // The table works with positions in offered, whose views point into the candidates' lines, so
    // those lines must stay put until the loop ends.
    auto name_of = [&offered](uint32_t i) { return offered[i]; };
    if (!seen.place(comp, name_hash(comp), (uint32_t)offered.size(), name_of, &at)) return;
    // A name seen before comes back with its earlier position; only a new one gets offered.size().
    // For doc, docs, doc the third yields 0 while the size is 2, so it is skipped.
    if (at != offered.size()) continue;
    offered.push_back(comp);
    emit(ctx, comp.data(), comp.size());
  }
}

void complete_names(Context* cx, char** words, size_t count, const char* typed,
                    void (*emit)(void* ctx, const char* s, size_t n), void* ctx) {
  if (!typed[0] || strchr(typed, '/') || !context_paths(cx)) return;
  PathWords w(words, count);
  Candidates c;
  c.one_per_name = 1;
  int found = 0;
  Bytes visits;
  // Of a name that a million others hold only the best thousand are read.
  OfferWant want = {COMPLETE_OFFERS_MAX, uses_names(cx)};
  if (lookup_gather_visits(cx, typed, 0, &w, 0, &c, &found, &visits, &want)) {
    std::vector<double> use =
        uses_name_scores(cx, c.items, &w, visits.view());
    // Sorting must come before duplicates are dropped, since the first line of each name decides
    // its place.
    order_by_use(&c, &use);
    complete_components(&c, emit, ctx);
  }
}

// Where the words of a lookup begin: after -- or /list (and a --scores
// and a -- after it); -1 when the first word is another command's.
static int lookup_words_start(char** words, int count) {
  int at = 0;
  if (strcmp(words[0], "/list") == 0) at = 1;
  else if (is_first_word(words[0]) && strcmp(words[0], "--") != 0) return -1;
  if (at == 1 && at < count && strcmp(words[at], "--scores") == 0) at++;
  if (at < count && strcmp(words[at], "--") == 0) at++;
  return at;
}

int command_complete(Context* cx, const OfferStyle* style, char** words, int count) {
  if (count == 0) return 0;
  const char* cur = words[count - 1];
  if (count == 1) {
    if (cur[0] != '/' && cur[0] != '-') complete_names(cx, NULL, 0, cur, complete_offer, (void*)style);
    print_words(style, kFirstWords, sizeof kFirstWords / sizeof *kFirstWords, cur);
  } else if (count == 2 && (strcmp(words[0], "init") == 0 || strcmp(words[0], "/init") == 0 ||
                            strcmp(words[0], "/clear") == 0)) {
    print_words(style, kShells, sizeof kShells / sizeof *kShells, cur);
  } else if (strcmp(words[0], "/scan") == 0 && cur[0] == '-') {
    print_words(style, kScanOptions, sizeof kScanOptions / sizeof *kScanOptions, cur);
  } else {
    // The last word of a lookup is its name; after -- it may start with /.
    int start = lookup_words_start(words, count - 1);
    if (start < 0) return 0;
    int free_words = start > 0 && strcmp(words[start - 1], "--") == 0;
    if (cur[0] != '/' || free_words) complete_names(cx, words + start, (size_t)(count - 1 - start), cur, complete_offer, (void*)style);
    // This needs a word of the lookup before it: /e is offered after foo, but not straight after
    // /list, where start equals count - 1.
    if (cur[0] == '/' && count - 1 > start) print_words(style, kAfterName, 1, cur);
  }
  return 0;
}
