// The project's copyright and licence, the text of LICENSE as it was when
// the program was built.
#ifndef VORLIX_TOOL_LICENCE_H
#define VORLIX_TOOL_LICENCE_H

extern const char kLicence[];

#endif
