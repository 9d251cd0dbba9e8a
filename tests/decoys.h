// Programs and fish files named like ours, where a machine with another
// vorlix installed has them: a test puts them first on the PATH and in the
// data dirs it gives, and passes only when what runs is the build under
// test, called by its path.
#ifndef VORLIX_TESTS_DECOYS_H
#define VORLIX_TESTS_DECOYS_H

#include <string>
#include <vector>

// Makes DIR/decoys: bin/vorlix and bin/vorlixcmp that fail saying so, and
// share/fish/vendor_{functions,completions}.d/vorlix.fish. Returns the
// environment entries that put them in front: PATH (the decoys, then
// /usr/bin:/bin) and XDG_DATA_DIRS.
std::vector<std::string> decoys_make(const std::string& dir);

#endif
