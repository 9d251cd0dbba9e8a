#ifndef VORLIX_TOOL_VERSION_H
#define VORLIX_TOOL_VERSION_H

// The project's version, as CMake knows it.
extern const char kVersion[];

#endif
