#include "app/run.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "app/engine_face.h"
#include "chooser/chooser.h"
#include "match/load_index.h"
#include "match/lookup.h"
#include "screen/colour_choice.h"
#include "screen/layer.h"

static void finish(CandidateList* list) {
  free_candidates(list);
  wm_exit();
}

// The window layer starts first and ends last; it touches the terminal
// only if the chooser opens a window.
int myc_w_scroll(const char* index_path, const char* name, int exact) {
  int cols = 0, rows = 0;
  char result[LINE_BUF_SIZE];
  wm_init(2);
  v_dimen(&cols, &rows);
  // Asked by vorlix, the engine's messages name vorlix.
  EngineFace face = engine_face_from(getenv(kEngineFaceVariable), (long)getppid());
  CandidateList list;
  // vorlix hands its lines over in the order it wants them offered.
  int loaded = lookup_load(index_path, name, exact, face.native, &list);
  if (loaded == LOOKUP_CANNOT_OPEN) return 0;
  if (loaded == LOOKUP_OUT_OF_MEMORY) {
    fputs(face.native ? "vorlix: out of memory\n" : "vorlixcmp: out of memory\n", stdout);
    finish(&list);
    return 1;
  }
  result[0] = '\0';
  int outcome = lookup_outcome(&list);
  // Asked to, the list opens for one match too.
  if (outcome == OUTCOME_ONE_MATCH && face.always_list) outcome = OUTCOME_SEVERAL;
  switch (outcome) {
    case OUTCOME_NO_MATCH: fputs("No directories...\n", stdout); break;
    case OUTCOME_ONE_MATCH:
      store_result(result, list.entries[0].path);
      fprintf(stderr, "%s", result);
      break;
    case OUTCOME_SEVERAL: {
      screen_set_monochrome(face.monochrome);
      if (face.native)
        chooser_run_native(&list, cols, rows, result);
      else
        chooser_run(&list, cols, rows, result);
      fprintf(stderr, "%s", result);
      break;
    }
  }
  finish(&list);
  return 1;
}
