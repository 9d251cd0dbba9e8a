/*
 * Splits the front of a byte buffer into one key at a time and maps escape sequences to PC codes
 * through a KeyTable. key_decode sorts the input by its first bytes; for ESC [ and ESC O the
 * length of the sequence is found from its syntax alone, and only then is the whole sequence
 * looked up. An unknown key is therefore consumed in full instead of leaking its tail as typed
 * characters. The caller removes `consumed` bytes and calls again, and passes `final` once the
 * line has gone quiet.
 */
#include "screen/key_decoder.h"

#include <string.h>

#include "screen/backend.h"
#include "screen/pc_keys.h"


// Extended keys share an int with character codes; _read_kbd tells them apart by comparing with
// KEY_EXTENDED and subtracts it to get the scan code back.
#define EXT(scan) (KEY_EXTENDED + (scan))

const TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", EXT(SCAN_UP)}, {"kcud1", EXT(SCAN_DOWN)}, {"kcub1", EXT(SCAN_LEFT)}, {"kcuf1", EXT(SCAN_RIGHT)},
    {"khome", EXT(SCAN_HOME)}, {"kend", EXT(SCAN_END)},  {"kpp", EXT(SCAN_PGUP)},   {"knp", EXT(SCAN_PGDN)},
    {"kich1", EXT(SCAN_INS)}, {"kdch1", EXT(SCAN_DEL)}, {"ka1", EXT(SCAN_HOME)},   {"ka3", EXT(SCAN_PGUP)},
    {"kc1", EXT(SCAN_END)},   {"kc3", EXT(SCAN_PGDN)},   {"kb2", EXT(SCAN_CENTER)},   {"kent", PC_ENTER},
    {"kcbt", EXT(SCAN_SHIFT_TAB)},  {"kf1", EXT(SCAN_F1)},   {"kf2", EXT(SCAN_F2)},   {"kf3", EXT(SCAN_F3)},
    {"kf4", EXT(SCAN_F4)},   {"kf5", EXT(SCAN_F5)},   {"kf6", EXT(SCAN_F6)},   {"kf7", EXT(SCAN_F7)},
    {"kf8", EXT(SCAN_F8)},   {"kf9", EXT(SCAN_F9)},   {"kf10", EXT(SCAN_F10)},  {"kf11", EXT(SCAN_F11)},
    {"kf12", EXT(SCAN_F12)}, {"kHOM5", EXT(SCAN_CTRL_HOME)}, {"kEND5", EXT(SCAN_CTRL_END)}, {"kPRV5", EXT(SCAN_CTRL_PGUP)},
    {"kNXT5", EXT(SCAN_CTRL_PGDN)}, {"kLFT5", EXT(SCAN_CTRL_LEFT)}, {"kRIT5", EXT(SCAN_CTRL_RIGHT)}, {"kUP5", EXT(SCAN_CTRL_UP)},
    {"kDN5", EXT(SCAN_CTRL_DOWN)},
};
const int kTerminfoKeyCount = (int)(sizeof kTerminfoKeys / sizeof kTerminfoKeys[0]);

// Terminals differ, so one key may have several sequences here. A sequence the table already binds
// keeps its earlier meaning when these are added.
static const KeyBinding kDefaults[] = {
    {"\033[A", EXT(SCAN_UP)},   {"\033OA", EXT(SCAN_UP)},   {"\033[B", EXT(SCAN_DOWN)},   {"\033OB", EXT(SCAN_DOWN)},
    {"\033[C", EXT(SCAN_RIGHT)},   {"\033OC", EXT(SCAN_RIGHT)},   {"\033[D", EXT(SCAN_LEFT)},   {"\033OD", EXT(SCAN_LEFT)},
    {"\033[H", EXT(SCAN_HOME)},   {"\033OH", EXT(SCAN_HOME)},   {"\033[1~", EXT(SCAN_HOME)},  {"\033[7~", EXT(SCAN_HOME)},
    {"\033[F", EXT(SCAN_END)},   {"\033OF", EXT(SCAN_END)},   {"\033[4~", EXT(SCAN_END)},  {"\033[8~", EXT(SCAN_END)},
    {"\033[5~", EXT(SCAN_PGUP)},  {"\033[6~", EXT(SCAN_PGDN)},  {"\033[2~", EXT(SCAN_INS)},  {"\033[3~", EXT(SCAN_DEL)},
    {"\033[E", EXT(SCAN_CENTER)},   {"\033OE", EXT(SCAN_CENTER)},   {"\033OM", PC_ENTER},        {"\033[Z", EXT(SCAN_SHIFT_TAB)},
    // Ctrl with the cursor block: xterm's modifier form, then rxvt's.
    {"\033[1;5H", EXT(SCAN_CTRL_HOME)}, {"\033[7^", EXT(SCAN_CTRL_HOME)}, {"\033[1;5F", EXT(SCAN_CTRL_END)}, {"\033[8^", EXT(SCAN_CTRL_END)},
    {"\033[5;5~", EXT(SCAN_CTRL_PGUP)}, {"\033[5^", EXT(SCAN_CTRL_PGUP)}, {"\033[6;5~", EXT(SCAN_CTRL_PGDN)}, {"\033[6^", EXT(SCAN_CTRL_PGDN)},
    {"\033[1;5D", EXT(SCAN_CTRL_LEFT)}, {"\033Od", EXT(SCAN_CTRL_LEFT)},  {"\033[1;5C", EXT(SCAN_CTRL_RIGHT)}, {"\033Oc", EXT(SCAN_CTRL_RIGHT)},
    {"\033[1;5A", EXT(SCAN_CTRL_UP)}, {"\033Oa", EXT(SCAN_CTRL_UP)},  {"\033[1;5B", EXT(SCAN_CTRL_DOWN)}, {"\033Ob", EXT(SCAN_CTRL_DOWN)},
    {"\033[2^", EXT(SCAN_CTRL_INS)},   {"\033[3^", EXT(SCAN_CTRL_DEL)}, {"\033[2;5~", EXT(SCAN_CTRL_INS)}, {"\033[3;5~", EXT(SCAN_CTRL_DEL)},
    // Function keys: xterm, the VT220 forms rxvt and screen send, the Linux console.
    {"\033OP", EXT(SCAN_F1)},   {"\033OQ", EXT(SCAN_F2)},   {"\033OR", EXT(SCAN_F3)},   {"\033OS", EXT(SCAN_F4)},
    {"\033[11~", EXT(SCAN_F1)}, {"\033[12~", EXT(SCAN_F2)}, {"\033[13~", EXT(SCAN_F3)}, {"\033[14~", EXT(SCAN_F4)},
    {"\033[[A", EXT(SCAN_F1)},  {"\033[[B", EXT(SCAN_F2)},  {"\033[[C", EXT(SCAN_F3)},  {"\033[[D", EXT(SCAN_F4)},
    {"\033[[E", EXT(SCAN_F5)},  {"\033[15~", EXT(SCAN_F5)}, {"\033[17~", EXT(SCAN_F6)}, {"\033[18~", EXT(SCAN_F7)},
    {"\033[19~", EXT(SCAN_F8)}, {"\033[20~", EXT(SCAN_F9)}, {"\033[21~", EXT(SCAN_F10)}, {"\033[23~", EXT(SCAN_F11)},
    {"\033[24~", EXT(SCAN_F12)},
};

void key_table_add(KeyTable* table, const char* seq, int key) {
  // The length test leaves room for the closing NUL, so 15 characters is the longest sequence
  // kept. A full table drops further bindings silently.
  if (!seq || !seq[0] || strlen(seq) >= KEY_SEQ_MAX || table->count >= KEY_TABLE_MAX) return;
  for (int i = 0; i < table->count; i++)
    if (strcmp(table->bindings[i].seq, seq) == 0) return;
  KeyBinding* b = &table->bindings[table->count++];
  memcpy(b->seq, seq, strlen(seq) + 1);
  b->key = key;
}

void key_table_add_defaults(KeyTable* table) {
  for (const KeyBinding& b : kDefaults) key_table_add(table, b.seq, b.key);
}

// Matches the whole sequence, never a prefix: the end has already been settled by
// control_sequence_length, so a binding that ends elsewhere is not found.
static int lookup(const KeyTable* table, const unsigned char* seq, int len) {
  for (int i = 0; i < table->count; i++) {
    const char* s = table->bindings[i].seq;
    if ((int)strlen(s) == len && memcmp(s, seq, (size_t)len) == 0) return table->bindings[i].key;
  }
  return KEY_IGNORED;
}

static KeyDecoded need_more(void) { return KeyDecoded{DECODE_NEED_MORE, KEY_IGNORED, 0}; }
static KeyDecoded done(int key, int consumed) { return KeyDecoded{DECODE_DONE, key, consumed}; }

static int in_range(unsigned char c, int lo, int hi) { return c >= lo && c <= hi; }

// Length of the CSI (ESC [) or SS3 (ESC O) sequence at buf: 0 while it is
// incomplete, negative (minus the bytes to drop) when it is malformed.
static int control_sequence_length(const unsigned char* buf, int len) {
  // The callers have checked the first two bytes, so counting starts after them.
  int i = 2;
  // The second '[' would itself pass as a final byte and end the sequence after three bytes,
  // leaving the letter to be read as typed text.
  if (buf[1] == '[' && len > 2 && buf[2] == '[') return len > 3 ? 4 : 0;  // Linux console F1-F5
  while (i < len && in_range(buf[i], 0x30, 0x3F)) i++;
  // '$' lies within this range, so the loop has to stop at it for the test below to take it as an
  // ending: ESC [ 7 $ gives 4.
  if (buf[1] == '[')
    while (i < len && in_range(buf[i], 0x20, 0x2F) && buf[i] != '$') i++;
  if (i == len) return 0;
  // rxvt ends its shifted keys with '$'.
  if (in_range(buf[i], 0x40, 0x7E) || buf[i] == '$') return i + 1;
  // The offending byte is not counted and is decoded next as a key of its own: ESC [ 1 CR gives
  // -3, and the CR still arrives as Enter. Since i is at least 2, this cannot be confused with the
  // 0 for incomplete.
  return -i;
}

static KeyDecoded decode_control_sequence(const KeyTable* table, const unsigned char* buf, int len,
                                          int final) {
  int n = control_sequence_length(buf, len);
  // Incomplete means that every byte in the buffer belongs to this sequence, so dropping all `len`
  // of them loses no other key.
  if (n == 0) return final ? done(KEY_IGNORED, len) : need_more();
  if (n < 0) return done(KEY_IGNORED, -n);
  return done(lookup(table, buf, n), n);
}

static KeyDecoded decode_plain(unsigned char c) {
  // A NUL byte would pose as the lead of an extended key; it is Ctrl+@.
  return c == 0 ? done(KEY_EXTENDED + SCAN_CTRL_AT, 1) : done(c, 1);
}

KeyDecoded key_decode(const KeyTable* table, const unsigned char* buf, int len, int final) {
  // An empty buffer asks for more even when `final` is set. With at least one byte, `final` always
  // gets DECODE_DONE, so a caller's loop moves forward.
  if (len <= 0) return need_more();
  if (buf[0] != PC_ESC) return decode_plain(buf[0]);
  // A lone ESC may be the start of a sequence, so only the delay can settle it as the Esc key.
  if (len == 1) return final ? done(PC_ESC, 1) : need_more();
  if (buf[1] == '[' || buf[1] == 'O') return decode_control_sequence(table, buf, len, final);
  // Both bytes go, or Alt+x would act as a plain x.
  if (buf[1] != PC_ESC) return done(KEY_IGNORED, 2);  // Alt plus a key
  // ESC ESC: a meta-prefixed sequence, or Esc pressed twice.
  if (len == 2) return final ? done(PC_ESC, 1) : need_more();
  // Only the first ESC is reported. The second stays and may pair with what follows: ESC ESC x
  // gives Esc, then drops ESC x as Alt plus a key.
  if (buf[2] != '[' && buf[2] != 'O') return done(PC_ESC, 1);
  // Decodes from the second ESC only to learn the length. The key found is discarded, and the
  // first ESC is added to the count: ESC ESC [ A consumes 3 + 1 bytes.
  KeyDecoded inner = decode_control_sequence(table, buf + 1, len - 1, final);
  if (inner.status == DECODE_NEED_MORE) return inner;
  return done(KEY_IGNORED, inner.consumed + 1);
}
