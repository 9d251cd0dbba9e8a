#include "chooser/candidate_list.h"

const char kTitle[] = "Vorlix v2.31";
