#include "screen/key_decoder.h"

#include <string.h>

#include "screen/backend.h"

enum { ESC = 0x1B, ESC_KEY = 27, CTRL_AT_SCAN = 3 };

#define EXT(scan) (KEY_EXTENDED + (scan))

const TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", EXT(72)}, {"kcud1", EXT(80)}, {"kcub1", EXT(75)}, {"kcuf1", EXT(77)},
    {"khome", EXT(71)}, {"kend", EXT(79)},  {"kpp", EXT(73)},   {"knp", EXT(81)},
    {"kich1", EXT(82)}, {"kdch1", EXT(83)}, {"ka1", EXT(71)},   {"ka3", EXT(73)},
    {"kc1", EXT(79)},   {"kc3", EXT(81)},   {"kb2", EXT(76)},   {"kent", 13},
    {"kcbt", EXT(15)},  {"kf1", EXT(59)},   {"kf2", EXT(60)},   {"kf3", EXT(61)},
    {"kf4", EXT(62)},   {"kf5", EXT(63)},   {"kf6", EXT(64)},   {"kf7", EXT(65)},
    {"kf8", EXT(66)},   {"kf9", EXT(67)},   {"kf10", EXT(68)},  {"kf11", EXT(133)},
    {"kf12", EXT(134)}, {"kHOM5", EXT(119)}, {"kEND5", EXT(117)}, {"kPRV5", EXT(132)},
    {"kNXT5", EXT(118)}, {"kLFT5", EXT(115)}, {"kRIT5", EXT(116)}, {"kUP5", EXT(141)},
    {"kDN5", EXT(145)},
};
const int kTerminfoKeyCount = (int)(sizeof kTerminfoKeys / sizeof kTerminfoKeys[0]);

static const KeyBinding kDefaults[] = {
    {"\033[A", EXT(72)},   {"\033OA", EXT(72)},   {"\033[B", EXT(80)},   {"\033OB", EXT(80)},
    {"\033[C", EXT(77)},   {"\033OC", EXT(77)},   {"\033[D", EXT(75)},   {"\033OD", EXT(75)},
    {"\033[H", EXT(71)},   {"\033OH", EXT(71)},   {"\033[1~", EXT(71)},  {"\033[7~", EXT(71)},
    {"\033[F", EXT(79)},   {"\033OF", EXT(79)},   {"\033[4~", EXT(79)},  {"\033[8~", EXT(79)},
    {"\033[5~", EXT(73)},  {"\033[6~", EXT(81)},  {"\033[2~", EXT(82)},  {"\033[3~", EXT(83)},
    {"\033[E", EXT(76)},   {"\033OE", EXT(76)},   {"\033OM", 13},        {"\033[Z", EXT(15)},
    // Ctrl with the cursor block: xterm's modifier form, then rxvt's.
    {"\033[1;5H", EXT(119)}, {"\033[7^", EXT(119)}, {"\033[1;5F", EXT(117)}, {"\033[8^", EXT(117)},
    {"\033[5;5~", EXT(132)}, {"\033[5^", EXT(132)}, {"\033[6;5~", EXT(118)}, {"\033[6^", EXT(118)},
    {"\033[1;5D", EXT(115)}, {"\033Od", EXT(115)},  {"\033[1;5C", EXT(116)}, {"\033Oc", EXT(116)},
    {"\033[1;5A", EXT(141)}, {"\033Oa", EXT(141)},  {"\033[1;5B", EXT(145)}, {"\033Ob", EXT(145)},
    {"\033[2^", EXT(146)},   {"\033[3^", EXT(147)}, {"\033[2;5~", EXT(146)}, {"\033[3;5~", EXT(147)},
    // Function keys: xterm, the VT220 forms rxvt and screen send, the Linux console.
    {"\033OP", EXT(59)},   {"\033OQ", EXT(60)},   {"\033OR", EXT(61)},   {"\033OS", EXT(62)},
    {"\033[11~", EXT(59)}, {"\033[12~", EXT(60)}, {"\033[13~", EXT(61)}, {"\033[14~", EXT(62)},
    {"\033[[A", EXT(59)},  {"\033[[B", EXT(60)},  {"\033[[C", EXT(61)},  {"\033[[D", EXT(62)},
    {"\033[[E", EXT(63)},  {"\033[15~", EXT(63)}, {"\033[17~", EXT(64)}, {"\033[18~", EXT(65)},
    {"\033[19~", EXT(66)}, {"\033[20~", EXT(67)}, {"\033[21~", EXT(68)}, {"\033[23~", EXT(133)},
    {"\033[24~", EXT(134)},
};

void key_table_add(KeyTable* table, const char* seq, int key) {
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
  int i = 2;
  if (buf[1] == '[' && len > 2 && buf[2] == '[') return len > 3 ? 4 : 0;  // Linux console F1-F5
  while (i < len && in_range(buf[i], 0x30, 0x3F)) i++;
  if (buf[1] == '[')
    while (i < len && in_range(buf[i], 0x20, 0x2F) && buf[i] != '$') i++;
  if (i == len) return 0;
  // rxvt ends its shifted keys with '$'.
  if (in_range(buf[i], 0x40, 0x7E) || buf[i] == '$') return i + 1;
  return -i;
}

static KeyDecoded decode_control_sequence(const KeyTable* table, const unsigned char* buf, int len,
                                          int final) {
  int n = control_sequence_length(buf, len);
  if (n == 0) return final ? done(KEY_IGNORED, len) : need_more();
  if (n < 0) return done(KEY_IGNORED, -n);
  return done(lookup(table, buf, n), n);
}

static KeyDecoded decode_plain(unsigned char c) {
  // A NUL byte would pose as the lead of an extended key; it is Ctrl+@.
  return c == 0 ? done(KEY_EXTENDED + CTRL_AT_SCAN, 1) : done(c, 1);
}

KeyDecoded key_decode(const KeyTable* table, const unsigned char* buf, int len, int final) {
  if (len <= 0) return need_more();
  if (buf[0] != ESC) return decode_plain(buf[0]);
  if (len == 1) return final ? done(ESC_KEY, 1) : need_more();
  if (buf[1] == '[' || buf[1] == 'O') return decode_control_sequence(table, buf, len, final);
  if (buf[1] != ESC) return done(KEY_IGNORED, 2);  // Alt plus a key
  // ESC ESC: a meta-prefixed sequence, or Esc pressed twice.
  if (len == 2) return final ? done(ESC_KEY, 1) : need_more();
  if (buf[2] != '[' && buf[2] != 'O') return done(ESC_KEY, 1);
  KeyDecoded inner = decode_control_sequence(table, buf + 1, len - 1, final);
  if (inner.status == DECODE_NEED_MORE) return inner;
  return done(KEY_IGNORED, inner.consumed + 1);
}
