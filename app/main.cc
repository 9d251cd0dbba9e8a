// vorlixcmp, the engine. Names used across its rooms that do not explain
// themselves:
//   copyright            writes the banner and usage screen (app/banner.h)
//   myc_w_scroll         one run: window layer up, lookup, outcome handed on (app/run.h)
//   schnipp              the name key of a text: its last backslash part, a-z upper-cased
//   compare_char_order   an entry's score: 0 equal, 1 + offset of the name inside, or NO_MATCH
//   qcmp                 the sort order of two Candidates: score, then path bytes
//   Candidate, CandidateList   an index entry with its score; the run's list of them
//   NO_MATCH, MAX_DIRS, LINE_BUF_SIZE   the no-match score, the most index lines, the line size
//   chooser_run          the chooser: setup, key loop, pick or cancel (chooser/chooser.h)
//   chooser_setup, chooser_redraw   the framed window made; every row drawn again
//   sel, top, hoff, page, inner     highlighted entry, first shown entry, sideways offset,
//                        list rows, text area width (chooser/state.h)
//   wm_*                 the window layer: framed windows that save what lies beneath
//   wm_init, wm_exit     start and end the window layer; the terminal is held only while
//                        a window is open
//   v_dimen              the screen's columns and rows
//   v_*                  text written straight onto the screen, over any window
//   _read_kbd            one PC key code per call: a character, or 0 then a scan code
#include "app/command_line.h"

// Names the engine's contract fixes, for a reader who meets them first here:
// myc_w_scroll one run (match/run), schnipp a name's key (match/name_key),
// qcmp the order of candidates (match/order), _read_kbd one key, v_* the
// whole screen (v_dimen its size) and wm_* its windows (screen/).
int main(int argc, char** argv) { return run_command_line(argc, argv); }
