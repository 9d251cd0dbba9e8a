// Completions for the shells: the words typed after vorlix, the last one
// being completed; one completion per line on standard output.
#ifndef VORLIX_TOOL_COMPLETE_H
#define VORLIX_TOOL_COMPLETE_H

#include <stddef.h>

#include "index/narrow.h"
#include "tool/context.h"

// How the offers are written. For bash, each is quoted as a word for the
// line (readline puts it there as it stands), after `cut` is taken off its
// start: the part of the word bash keeps apart (it splits words at : and
// =); offers that do not start with it are left out.
struct OfferStyle {
  int bash;         // 0: each offer as it is
  const char* cut;  // "" for none
};

// Returns 0 (nothing goes wrong that a shell should hear of).
int command_complete(Context* cx, const OfferStyle* style, char** words, int count);

// The most names one completion offers: the best, as a shell takes longer
// over thousands of offers than the lookup that found them.
enum { COMPLETE_OFFERS_MAX = 1000 };

// Writes the distinct last components of ranked candidates, best first, at
// most COMPLETE_OFFERS_MAX of them.
// The candidates may be every matching line or, as completion gathers
// them, one line per name (Candidates.one_per_name): the names come out
// the same.
void complete_components(const Candidates* c, void (*emit)(void* ctx, const char* s, size_t n),
                         void* ctx);

// Writes the names that hold `typed`, below a path that holds the `count`
// words in turn, best first (the equal name, then the used most and most
// lately, then the engine's order), at most COMPLETE_OFFERS_MAX of them.
void complete_names(Context* cx, char** words, size_t count, const char* typed,
                    void (*emit)(void* ctx, const char* s, size_t n), void* ctx);

// Writes one offer as `style` wants it (an emit for complete_components).
void complete_offer(void* style, const char* s, size_t n);

#endif
