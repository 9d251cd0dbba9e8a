// One index entry and the list of them that a run owns. The types live
// with the chooser, which reads the list, so that it needs nothing from here.
#ifndef VORLIX_MATCH_CANDIDATE_H
#define VORLIX_MATCH_CANDIDATE_H

#include "chooser/candidate_list.h"

#endif
