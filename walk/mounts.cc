#include "walk/mounts.h"

#include <errno.h>
#include <string.h>

#include "index/line_rules.h"
#include "sys/file_io.h"

// clang-format off
static const char* const SKIPPED_TYPES[] = {
    // Pseudo file systems: kernel state, devices, control files.
    "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs", "tracefs",
    "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs", "binfmt_misc",
    "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "nfsd", "usbfs",
    // Network file systems: slow, and the same directories indexed elsewhere.
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "lustre",
    "davfs", "coda",
    // FUSE with a block device; the other FUSE types start with "fuse.".
    "fuse", "fuseblk",
};
// clang-format on

int mount_type_skipped(const char* type) {
  if (strncmp(type, "fuse.", 5) == 0) return 1;
  for (size_t i = 0; i < sizeof(SKIPPED_TYPES) / sizeof(SKIPPED_TYPES[0]); i++)
    if (strcmp(type, SKIPPED_TYPES[i]) == 0) return 1;
  return 0;
}

// Undoes the table's octal escapes (\040 for a space) in place.
static void unescape(char* s) {
  char* out = s;
  for (char* in = s; *in; in++) {
    if (in[0] == '\\' && in[1] >= '0' && in[1] <= '3' && in[2] >= '0' && in[2] <= '7' && in[3] >= '0' &&
        in[3] <= '7') {
      *out++ = (char)((in[1] - '0') * 64 + (in[2] - '0') * 8 + (in[3] - '0'));
      in += 3;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
}

// Splits a line at spaces into at most `max` fields; returns how many.
static int split_fields(char* line, char** fields, int max) {
  int n = 0;
  char* p = line;
  while (*p && n < max) {
    while (*p == ' ') p++;
    if (!*p) break;
    fields[n++] = p;
    while (*p && *p != ' ') p++;
    if (*p) *p++ = '\0';
  }
  return n;
}

// One table line: id, parent, major:minor, root, mount point, options,
// optional fields, "-", type, source, super options.
static int add_line(BoundaryList* list, char* line) {
  char* fields[64];
  int n = split_fields(line, fields, 64);
  int dash = 6;
  while (dash < n && strcmp(fields[dash], "-") != 0) dash++;
  if (n < 5 || dash + 1 >= n || !mount_type_skipped(fields[dash + 1])) return 1;
  char* point = fields[4];
  unescape(point);
  char index_line[INDEX_LINE_MAX + 1];
  // A mount point no index line can name is never reached by the walk anyway.
  int len = index_line_for_path(index_line, point, strlen(point), NULL);
  if (len < 0) return 1;
  boundary_add(list, index_line, (size_t)len, BOUNDARY_MOUNT);
  return 1;
}

int mounts_add_skipped_from(BoundaryList* list, char* table) {
  char* line = table;
  while (*line) {
    char* end = strchr(line, '\n');
    if (end) *end = '\0';
    if (!add_line(list, line)) return 0;
    if (!end) break;
    line = end + 1;
  }
  return 1;
}

int mounts_add_skipped(BoundaryList* list, const char* path) {
  Bytes table;
  SysError why = {0, NULL};
  return read_file(path, &table, &why) ? mounts_add_skipped_from(list, table.data()) : why.code != ENOMEM;
}
