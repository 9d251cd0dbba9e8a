// The temporary files an edit writes beside its target before renaming one
// over it: ".<name>.XXXXXX". A write killed before the rename leaves one
// behind, as large as the file; the next edit removes it.
#ifndef VORLIX_SYS_TEMP_FILES_H
#define VORLIX_SYS_TEMP_FILES_H

#include <string>

// The template (for open_new_temp) of a temporary file beside `target`.
std::string temp_template(const char* target);

// Removes the temporary files beside `target` that are ours (this user's
// regular files) and that no live process holds: open_new_temp's flock
// lasts as long as its writer. Called under the target's lock.
void remove_left_temps(const char* target);

// 1 when `name` is what temp_template makes for a target called `base`.
int is_temp_name(const char* name, const char* base);

#endif
