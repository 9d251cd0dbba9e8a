// Where the user's global git excludes are: core.excludesFile as the
// user's own git configuration sets it, else git's default file. Only the
// two per-user files are read; not the system-wide one, not a
// repository's own, and no [include] is followed.
#ifndef VORLIX_WALK_GIT_CONFIG_H
#define VORLIX_WALK_GIT_CONFIG_H

#include <string>
#include <string_view>

// The last value of core.excludesFile in one configuration file's text,
// with *found set; a line that cannot be read as git's syntax ends the
// reading there (git refuses such a file whole).
std::string git_config_excludes_file(std::string_view text, bool* found);

// The global excludes file for a user with this home and XDG config folder
// (either may be NULL or empty): the value from $XDG_CONFIG_HOME/git/config
// then ~/.gitconfig (the later wins), ~/ expanded; unset:
// $XDG_CONFIG_HOME/git/ignore. A relative value stays relative: git reads
// it from the top of each work tree. Empty when there is none to read.
std::string git_global_excludes(const char* home, const char* xdg_config_home);

#endif
