// Directories the user went to, recorded by the shell's hook in a file
// beside the index, one index line each, until a command folds them into
// the index. Recording never waits on a lock; folding loses no visit made
// meanwhile.
#ifndef VORLIX_INDEX_VISITS_H
#define VORLIX_INDEX_VISITS_H

#include <stddef.h>

#include "sys/error.h"
#include "sys/path.h"

// Appends one line (without its LF) to the visits file, made with mode
// 0600 when missing, its directory too (0700). Never waits: if a fold has
// the file, it starts a new one.
int visits_append(const char* visits_path, const char* line, size_t len, SysError* err);

// What a fold took from the visits file.
struct VisitsTaken {
  char* data;  // the recorded lines (heap), LF after each
  size_t len;
  char aside[SYS_PATH_MAX];  // where the taken file waits until the fold is done
  int fd;                   // holds the taken file's lock; -1 when nothing was taken
};

// Moves the visits recorded so far aside and reads them, once every hook
// that was writing to the file has finished. Data is empty when there were
// none; fails when the file exists but cannot be read.
int visits_take(const char* visits_path, VisitsTaken* t, SysError* err);
// The index holds the visits now: the taken file goes.
void visits_fold_done(VisitsTaken* t);
// The index could not be written: the taken visits go back to the file.
void visits_fold_undo(const char* visits_path, VisitsTaken* t);

#endif
