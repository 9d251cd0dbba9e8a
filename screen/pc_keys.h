// PC keyboard codes, as _read_kbd gives them: a character code, or 0 and
// then one of the scan codes below. The one table for the key decoder, the
// chooser and their tests.
#ifndef VORLIX_SCREEN_PC_KEYS_H
#define VORLIX_SCREEN_PC_KEYS_H

enum PcCode {
  PC_CTRL_C = 3,
  PC_BACKSPACE = 8,
  PC_ENTER = 13,
  PC_CTRL_U = 21,
  PC_ESC = 27,  // also the byte that starts a terminal's key sequences
  PC_SPACE = 32,
  PC_DEL = 127,  // what most terminals send for Backspace
};

enum PcScan {
  SCAN_CTRL_AT = 3,
  SCAN_SHIFT_TAB = 15,
  SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F4 = 62, SCAN_F5 = 63,
  SCAN_F6 = 64, SCAN_F7 = 65, SCAN_F8 = 66, SCAN_F9 = 67, SCAN_F10 = 68,
  SCAN_HOME = 71,
  SCAN_UP = 72,
  SCAN_PGUP = 73,
  SCAN_LEFT = 75,
  SCAN_CENTER = 76,
  SCAN_RIGHT = 77,
  SCAN_END = 79,
  SCAN_DOWN = 80,
  SCAN_PGDN = 81,
  SCAN_INS = 82,
  SCAN_DEL = 83,
  SCAN_CTRL_LEFT = 115,
  SCAN_CTRL_RIGHT = 116,
  SCAN_CTRL_END = 117,
  SCAN_CTRL_PGDN = 118,
  SCAN_CTRL_HOME = 119,
  SCAN_CTRL_PGUP = 132,
  SCAN_F11 = 133,
  SCAN_F12 = 134,
  SCAN_CTRL_UP = 141,
  SCAN_CTRL_DOWN = 145,
  SCAN_CTRL_INS = 146,
  SCAN_CTRL_DEL = 147,
};

#endif
