/*
 * Names a target's temporary files and clears away abandoned ones. The cleanup lists the target's
 * parent directory, picks entries by name, then opens each candidate to check its type, owner and
 * lock before unlinking it.
 */
#include "sys/temp_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/dir_stream.h"
#include "sys/path.h"
#include "sys/path_walk.h"

enum { TEMP_SUFFIX = 6 };  // the XXXXXX mkostemp replaces

std::string temp_template(const char* target) {
  const char* name = path_name(target).data();
  // For "/a/index" this gives "/a/.index.XXXXXX".
  return std::string(target, (size_t)(name - target)) + "." + name + ".XXXXXX";
}

int is_temp_name(const char* name, const char* base) {
  size_t n = strlen(base);
  // A name shorter than the base fails in strncmp at its terminator, so the byte at 1 + n is read
  // only after all n matched.
  if (name[0] != '.' || strncmp(name + 1, base, n) != 0 || name[1 + n] != '.') return 0;
  const char* s = name + n + 2;
  if (strlen(s) != TEMP_SUFFIX) return 0;
  for (; *s; s++)
    if (!((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9'))) return 0;
  return 1;
}

// Removes one left temporary file in `dir` when it is ours and nobody holds it.
static void remove_if_left(int dir, const char* name) {
  // O_NONBLOCK keeps a FIFO of such a name from stalling the open.
  UniqueFd fd(openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return;
  struct stat st, named;
  // The name is looked up again under the lock, as it may meanwhile have come to mean another
  // file.
  if (fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == st.st_dev && named.st_ino == st.st_ino)
    unlinkat(dir, name, 0);
}

void remove_left_temps(const char* target) {
  PathParent at;
  if (!reach_parent(target, MakeDirs::kNo, &at, NULL)) return;
  DirStream d = dir_stream_of(open_listing(at.dir));
  if (!d) return;
  struct dirent* ent;
  while ((ent = readdir(d.get())) != NULL)
    if (is_temp_name(ent->d_name, at.name.c_str())) remove_if_left(dirfd(d.get()), ent->d_name);
}
