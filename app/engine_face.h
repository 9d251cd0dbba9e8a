// The face the engine's caller asks for. vorlix sets VORLIX_ENGINE_FACE for
// the engine it starts to "native:PID" (or "native-mono:PID" for a user who
// set NO_COLOR; "-list" after either when the list opens for one match
// too), PID being its own; a value that names another process, a
// copy a user exported, is no request, so the engine's command line keeps
// its meaning wherever it is typed.
#ifndef VORLIX_APP_ENGINE_FACE_H
#define VORLIX_APP_ENGINE_FACE_H

extern const char kEngineFaceVariable[];

struct EngineFace {
  int native;       // slashes, UTF-8 text, typing to filter
  int monochrome;   // drawn without colour
  int always_list;  // the list opens for a single match too
};

// The face `value` (NULL when unset) asks for when the engine's parent is `parent`.
EngineFace engine_face_from(const char* value, long parent);

#endif
