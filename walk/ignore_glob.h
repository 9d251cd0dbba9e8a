// The wildcards of git's ignore files: * and ? within one component, [...]
// classes (with ! or ^ to negate, ranges and [:alpha:] names), \ taking the
// next byte as it is, and ** standing for any number of whole folders.
#ifndef VORLIX_WALK_IGNORE_GLOB_H
#define VORLIX_WALK_IGNORE_GLOB_H

#include <string_view>

// 1 when `text` matches `glob`. With `pathname` a wildcard never matches
// a slash, and ** between slashes (or at either end) matches across them;
// without it * and ** alike match anything.
bool ignore_glob_match(std::string_view glob, std::string_view text, bool pathname);

#endif
