// Running out of memory, for the whole program: the build has no
// exceptions, so a failed allocation would abort. Installed at start, the
// handler says so and ends with status 1 instead. Nothing is left half
// written: every file of ours is written beside its target and renamed
// over it, so an end at any point leaves the old file whole (and at most a
// temporary file, which the next edit removes).
#ifndef VORLIX_SYS_OUT_OF_MEMORY_H
#define VORLIX_SYS_OUT_OF_MEMORY_H

// Makes every failed operator new (std::vector, std::string...) print
// "vorlix: out of memory" and end the process with status 1.
void out_of_memory_handler_install();

#endif
