#include "screen/keyboard.h"

#include "screen/layer.h"
#include "screen/pc_keys.h"

static int g_pending_scan = -1;
static int g_report_resizes = 0;

void screen_report_resizes(int on) { g_report_resizes = on; }

// The arguments keep the call's familiar form; this read always waits,
// never echoes and takes Ctrl+C as a key.
int _read_kbd(int echo, int wait, int sig) {
  (void)echo, (void)wait, (void)sig;
  if (g_pending_scan >= 0) {
    int scan = g_pending_scan;
    g_pending_scan = -1;
    return scan;
  }
  if (!g_layer.terminal_held) return PC_ESC;
  int key;
  do {
    screen_sync();
    key = g_layer.backend->read_key();
  } while (key == KEY_RESIZED && !g_report_resizes);
  if (key == KEY_RESIZED) return SCREEN_RESIZED;
  if (key >= KEY_EXTENDED) {
    g_pending_scan = key - KEY_EXTENDED;
    return 0;
  }
  return key;
}
