/*
 * Makes the name pattern of a target's temporary files and clears away those left behind.
 * remove_left_temps lists the target's directory, is_temp_name picks entries by name alone, and
 * remove_if_left then opens each one and checks the file itself before unlinking it.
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

#include "sys/lock_file.h"
#include "sys/path.h"

enum { TEMP_SUFFIX = 6 };  // the XXXXXX mkostemp replaces

int temp_template(const char* target, char* out, size_t cap, SysError* err) {
  const char* slash = strrchr(target, '/');
  // For "/a/index" dir_len is 3, which gives "/a/.index.XXXXXX"; without a slash it is 0.
  size_t dir_len = slash ? (size_t)(slash - target) + 1 : 0;
  int w = snprintf(out, cap, "%.*s.%s.XXXXXX", (int)dir_len, target, target + dir_len);
  return (w >= 0 && (size_t)w < cap) || sys_fail(err, ENAMETOOLONG, "cannot make the temporary file");
}

int is_temp_name(const char* name, const char* base) {
  size_t n = strlen(base);
  // The tests run left to right: a matching base proves that name[1 + n] is still within the
  // string, at worst its NUL.
  if (name[0] != '.' || strncmp(name + 1, base, n) != 0 || name[1 + n] != '.') return 0;
  const char* s = name + n + 2;
  if (strlen(s) != TEMP_SUFFIX) return 0;
  for (; *s; s++)
    if (!((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9'))) return 0;
  return 1;
}

// Removes one left temporary file when it is ours and nobody holds it.
static void remove_if_left(const char* path) {
  // O_NONBLOCK keeps a FIFO of that name from stalling the open, and O_NOFOLLOW makes a symlink
  // fail.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  // LOCK_NB makes a file that a writer has locked fail at once and stay. The name is checked under
  // the lock, just before the unlink that goes by it.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, path, 0))
    unlink(path);
  close(fd);
}

void remove_left_temps(const char* target) {
  char dir[SYS_PATH_MAX];
  path_dir(target, dir);
  const char* slash = strrchr(target, '/');
  const char* base = slash ? slash + 1 : target;
  DIR* d = opendir(dir);
  if (!d) return;
  struct dirent* ent;
  while ((ent = readdir(d)) != NULL) {
    if (!is_temp_name(ent->d_name, base)) continue;
    // The 256 extra bytes hold the slash and an entry name of up to 255.
    char path[SYS_PATH_MAX + 256];
    snprintf(path, sizeof path, "%s/%s", dir, ent->d_name);
    remove_if_left(path);
  }
  closedir(d);
}
