// Scratch folders and files for the tests: the one way every test makes a
// folder of its own and takes it away again.
#ifndef VORLIX_TESTS_SCRATCH_DIR_H
#define VORLIX_TESTS_SCRATCH_DIR_H

#include <sys/types.h>

#include <string>
#include <vector>

// A new empty folder /tmp/vorlix-TAG-XXXXXX, by its real path; "" when none
// could be made.
std::string scratch_dir_make(const char* tag);
// Removes the folder and everything in it, folders a test locked included.
void scratch_dir_remove(const std::string& dir);

// The same folder held for a scope.
struct ScratchDir {
  std::string path;
  explicit ScratchDir(const char* tag) : path(scratch_dir_make(tag)) {}
  ~ScratchDir() { scratch_dir_remove(path); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// The file's bytes, or "(missing)" when it cannot be opened.
std::string file_bytes(const std::string& path);
// Writes the file whole with that mode (a test failure when it cannot).
void put_file(const std::string& path, const std::string& bytes, mode_t mode = 0600);
// The names in a folder, sorted, without . and ..; none when it cannot be read.
std::vector<std::string> names_in(const std::string& dir);

// The kernel's protected-symlinks rule switched off for a scope, so that a
// test shows what the program itself refuses where the rule is off (as on
// some systems and in containers). The knob is global: the old value goes
// back at the end. `off` is false (the test then skips) where the knob
// cannot be read or written, which takes root.
struct LinkRuleOff {
  bool off = false;
  std::string old;
  LinkRuleOff();
  ~LinkRuleOff();
  LinkRuleOff(const LinkRuleOff&) = delete;
  LinkRuleOff& operator=(const LinkRuleOff&) = delete;
};

#endif
