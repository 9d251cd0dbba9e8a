#include "app/command_line.h"

// Names the engine's contract fixes, for a reader who meets them first here:
// myc_w_scroll one run (match/run), schnipp a name's key (match/name_key),
// qcmp the order of candidates (match/order), _read_kbd one key, v_* the
// whole screen (v_dimen its size) and wm_* its windows (screen/).
int main(int argc, char** argv) { return run_command_line(argc, argv); }
