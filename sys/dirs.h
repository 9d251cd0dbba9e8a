// Directories of files the program writes.
#ifndef VORLIX_SYS_DIRS_H
#define VORLIX_SYS_DIRS_H

// The directory part of `path` ("." when it has none) into `out`, which has
// room for at least strlen(path) + 1 bytes.
void path_dir(const char* path, char* out);

// mkdir -p with mode 0700, for the directory of a file not made yet; 0 with
// errno when it cannot be made. `dir` is changed on the way and put back.
int make_dirs(char* dir);

#endif
