/*
 * Makes and deletes temporary folders, reads and writes whole files, and switches a kernel link
 * setting off for a while. Tree removal lists folders through names_in, and the setting's old
 * value comes from file_bytes, so changing either helper changes these too.
 */
#include "tests/scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

std::string scratch_dir_make(const char* tag) {
  std::string buf = std::string("/tmp/vorlix-") + tag + "-XXXXXX";
  if (!mkdtemp(buf.data())) return std::string();
  // /tmp may itself be a link; a walk reports real paths.
  char* real = realpath(buf.data(), NULL);
  std::string out = real ? real : buf.data();
  free(real);
  return out;
}

static void remove_tree(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link is itself unlinked and the tree it points to stays.
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());
    return;
  }
  // A test may have taken away the rights to list or enter it.
  chmod(path.c_str(), 0700);
  // names_in returns a finished list with its folder closed again, so deleting entries cannot
  // disturb the listing and deep trees hold no descriptors open.
  for (const std::string& name : names_in(path)) remove_tree(path + "/" + name);
  rmdir(path.c_str());
}

void scratch_dir_remove(const std::string& dir) {
  if (!dir.empty()) remove_tree(dir);
}

std::string file_bytes(const std::string& path) {
  std::string out;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return "(missing)";
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(fd);
  return out;
}

void put_file(const std::string& path, const std::string& bytes, mode_t mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ((ssize_t)bytes.size(), write(fd, bytes.data(), bytes.size()));
  close(fd);
  // open applies the umask (0666 under 022 gives 0644) and leaves an existing file's mode alone;
  // chmod sets the exact bits.
  chmod(path.c_str(), mode);
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

static const char kLinkRule[] = "/proc/sys/fs/protected_symlinks";

static bool write_knob(const std::string& value) {
  int fd = open(kLinkRule, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, value.data(), value.size()) == (ssize_t)value.size();
  close(fd);
  return ok;
}

LinkRuleOff::LinkRuleOff() {
  old = file_bytes(kLinkRule);
  if (old == "(missing)") return;
  off = old == "0\n" || write_knob("0\n");
}

LinkRuleOff::~LinkRuleOff() {
  // Both conditions hold only if the constructor's own write succeeded; a rule found at 0 is left
  // untouched.
  if (off && old != "0\n") write_knob(old);
}
