// A name as one word that bash reads back as that name, in the forms its
// printf %q gives, so that completion can hand readline offers to put on
// the line as they stand.
#ifndef VORLIX_TOOL_BASH_WORD_H
#define VORLIX_TOOL_BASH_WORD_H

#include <stddef.h>
#include <stdio.h>

// Writes `text` quoted: '' when empty; $'...' when it holds a control byte
// or bytes that are no UTF-8; else each byte the shell would act on behind
// a backslash (~ and # only where they would be special).
void put_bash_word(FILE* out, const char* text, size_t len);

#endif
