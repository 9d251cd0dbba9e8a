// Turns the bytes a terminal sends into PC key codes. Pure: the terminal
// backend feeds it bytes and says when no more came within the delay.
#ifndef VORLIX_SCREEN_KEY_DECODER_H
#define VORLIX_SCREEN_KEY_DECODER_H

enum {
  KEY_SEQ_MAX = 16,
  KEY_TABLE_MAX = 128,
  KEY_IGNORED = -1  // a key the program has no code for
};

struct KeyBinding {
  char seq[KEY_SEQ_MAX];
  int key;  // a character code, or KEY_EXTENDED + scan code
};

struct KeyTable {
  KeyBinding bindings[KEY_TABLE_MAX];
  int count;
};

// A terminfo key capability and the PC code its key stands for.
struct TerminfoKey {
  const char* capname;
  int key;
};
extern const TerminfoKey kTerminfoKeys[];
extern const int kTerminfoKeyCount;

// Adds a binding; an empty, over-long or already bound sequence is skipped,
// so bindings added first win.
void key_table_add(KeyTable* table, const char* seq, int key);
// The usual xterm, rxvt, screen/tmux and Linux console forms.
void key_table_add_defaults(KeyTable* table);

enum { DECODE_NEED_MORE = 0, DECODE_DONE = 1 };

struct KeyDecoded {
  int status;
  int key;       // with DECODE_DONE: the code, or KEY_IGNORED
  int consumed;  // with DECODE_DONE: bytes used, at least 1
};

// Decodes the key at the start of buf[0..len). `final` is 1 when no more
// bytes arrived within the delay, so an incomplete sequence must be settled.
KeyDecoded key_decode(const KeyTable* table, const unsigned char* buf, int len, int final);

#endif
