#include "tool/complete.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tool/lookup.h"

static const char* const kFirstWords[] = {"/scan", "/list", "/init", "/clear", "md",      "rd",
                                          "init",  "copyright", "help", "--help", "--version"};
static const char* const kShells[] = {"bash", "zsh", "fish"};
static const char* const kScanOptions[] = {"--hidden", "--one-file-system", "--exclude", "--quiet"};
static const char* const kAfterName[] = {"/e"};

static int starts_with(const char* s, const char* prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

// Standard output is checked once, as the run ends.
static void print_words(const char* const* words, size_t n, const char* prefix) {
  for (size_t i = 0; i < n; i++)
    if (starts_with(words[i], prefix)) printf("%s\n", words[i]);
}

static int is_first_word(const char* w) {
  for (const char* k : kFirstWords)
    if (strcmp(k, w) == 0) return 1;
  return strcmp(w, "-h") == 0 || strcmp(w, "--") == 0;
}

// An open-addressing set of components already written.
struct Seen {
  const char** text;
  size_t* len;
  size_t cap;
};

static size_t hash_bytes(const char* s, size_t n) {
  size_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; i++) h = (h ^ (unsigned char)s[i]) * 1099511628211ull;
  return h;
}

// 1 when the component is new (and now remembered).
static int seen_add(Seen* s, const char* text, size_t len) {
  size_t i = hash_bytes(text, len) & (s->cap - 1);
  while (s->text[i]) {
    if (s->len[i] == len && memcmp(s->text[i], text, len) == 0) return 0;
    i = (i + 1) & (s->cap - 1);
  }
  s->text[i] = text;
  s->len[i] = len;
  return 1;
}

void complete_components(const Candidates* c, void (*emit)(void*, const char*, size_t), void* ctx) {
  Seen s;
  s.cap = 16;
  while (s.cap < c->count * 2 + 2) s.cap *= 2;
  s.text = (const char**)calloc(s.cap, sizeof(char*));
  s.len = (size_t*)calloc(s.cap, sizeof(size_t));
  if (!s.text || !s.len) {
    free(s.text), free(s.len);
    return;
  }
  for (size_t i = 0; i < c->count; i++) {
    const Line* l = &c->items[i];
    const char* slash = (const char*)memrchr(l->text, '\\', l->len);
    const char* comp = slash ? slash + 1 : l->text;
    size_t n = l->len - (size_t)(comp - l->text);
    if (n > 0 && seen_add(&s, comp, n)) emit(ctx, comp, n);
  }
  free(s.text);
  free(s.len);
}

static void emit_line(void*, const char* s, size_t n) {
  fwrite(s, 1, n, stdout);
  fputc('\n', stdout);
}

static void complete_names(Context* cx, const char* typed) {
  if (!typed[0] || strchr(typed, '/') || !context_paths(cx)) return;
  Candidates c;
  int found = 0;
  if (lookup_gather(cx, typed, 0, 0, &c, &found)) complete_components(&c, emit_line, NULL);
  candidates_free(&c);
}

int command_complete(Context* cx, char** words, int count) {
  if (count == 0) return 0;
  const char* cur = words[count - 1];
  if (count == 1) {
    if (cur[0] != '/' && cur[0] != '-') complete_names(cx, cur);
    print_words(kFirstWords, sizeof kFirstWords / sizeof *kFirstWords, cur);
  } else if (count == 2 && (strcmp(words[0], "init") == 0 || strcmp(words[0], "/init") == 0 ||
                            strcmp(words[0], "/clear") == 0)) {
    print_words(kShells, 3, cur);
  } else if (strcmp(words[0], "/scan") == 0 && cur[0] == '-') {
    print_words(kScanOptions, 3, cur);
  } else if (count == 2 && strcmp(words[0], "--") == 0) {
    // After -- comes a name, whatever it starts with.
    complete_names(cx, cur);
  } else if (count == 2 && !is_first_word(words[0]) && cur[0] == '/') {
    print_words(kAfterName, 1, cur);
  }
  return 0;
}
