// vorlix NAME [/e] and vorlix /list NAME [/e].
#ifndef VORLIX_TOOL_LOOKUP_H
#define VORLIX_TOOL_LOOKUP_H

#include <string>

#include "index/narrow.h"
#include "index/sidecar_offers.h"
#include "sys/file_io.h"
#include "tool/context.h"

enum { LOOKUP_LIMIT = 10000 };  // the most entries the engine takes

// Goes to the directory NAME stands for, below a path that holds the
// `count` words in turn. Returns the exit status.
int command_go(Context* cx, const char* const* words, size_t count, const char* name, int exact);
// Prints the candidates for the same, best first (`with_scores`: each
// after its use score and a blank). Returns the exit status.
int command_list(Context* cx, const char* const* words, size_t count, const char* name, int exact,
                 int with_scores);

// The engine's NAME for what the user typed: trailing slashes dropped,
// slashes as backslashes.
std::string lookup_engine_name(const char* name);

// The candidates for an engine NAME from the index and the visits that the
// words (NULL: none) pass, ranked and without duplicates, added to `c` (a
// set just made, its one_per_name chosen). *found is 0 when
// neither file exists. Returns 0 (after saying why) when a file cannot be
// read or memory runs out.
int lookup_gather(Context* cx, const char* engine_name, int exact, const PathWords* words,
                  size_t limit, Candidates* c, int* found);
// The same, also handing back the visits file's bytes as read, for the
// uses they count. With `offers` (one line a name kept in `c`), the index
// gives through its names file only the lines of the names that can be
// among the best offers.
int lookup_gather_visits(Context* cx, const char* engine_name, int exact, const PathWords* words,
                         size_t limit, Candidates* c, int* found, Bytes* visits,
                         const OfferWant* offers = nullptr);

#endif
