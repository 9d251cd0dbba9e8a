/*
 * Stands in for a terminal by serving a fixed size and a scripted key list through the
 * ScreenBackend functions. All state sits in one global that screen_use_headless fills before
 * wm_init picks the backend up, and tests read it back afterwards.
 */
#include "screen/headless.h"

#include <stddef.h>

#include "screen/backend.h"
#include "screen/layer.h"
#include "screen/pc_keys.h"

struct Headless {
  int cols, rows;
  const int* keys;
  int count, next;
  const char* open_failure;
  int held;
};

static Headless g_headless;

static int headless_size(int* cols, int* rows) {
  *cols = g_headless.cols;
  *rows = g_headless.rows;
  return 1;
}

static int headless_open(int, int, const char** reason) {
  if (g_headless.open_failure) {
    *reason = g_headless.open_failure;
    return 0;
  }
  g_headless.held = 1;
  return 1;
}

static void headless_mirror(const ScreenCell*, int, int) {}

static int headless_read_key(void) {
  // `next` stops at the end of the script, so the Esc codes that follow are not counted by
  // headless_keys_read.
  return g_headless.next < g_headless.count ? g_headless.keys[g_headless.next++] : PC_ESC;
}

static void headless_close(void) { g_headless.held = 0; }

static const ScreenBackend kHeadless = {headless_size, headless_open, headless_mirror,
                                        headless_read_key, headless_close};

void screen_use_headless(int cols, int rows, const int* keys, int count, const char* open_failure) {
  // Also rewinds the script and clears `held`. Only the pointer to the keys is kept, so the
  // caller's array must outlive the reads.
  g_headless = Headless{cols, rows, keys, count, 0, open_failure, 0};
  screen_set_backend(&kHeadless);
}

void screen_use_terminal(void) { screen_set_backend(NULL); }

int headless_keys_read(void) { return g_headless.next; }
int headless_terminal_held(void) { return g_headless.held; }
