/*
 * Runs byte strings through key_decode with the default bindings and compares the resulting PC
 * codes. Most cases go through keys_of, which plays the part of the terminal backend's read loop:
 * decode, settle with `final` when more is wanted, drop the consumed bytes, repeat. The
 * split-sequence test calls the decoder directly, because there the status and the consumed count
 * matter as much as the key.
 */
#include "screen/key_decoder.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/backend.h"
#include "screen/pc_keys.h"

namespace {

#define EXT(scan) (KEY_EXTENDED + (scan))

KeyTable defaults() {
  KeyTable t = {};
  key_table_add_defaults(&t);
  return t;
}

// Decodes a whole byte string as if it arrived at once and then the
// line fell quiet; returns the keys that were not ignored.
std::vector<int> keys_of(const KeyTable& t, const std::string& bytes) {
  std::vector<int> keys;
  std::string rest = bytes;
  while (!rest.empty()) {
    // Taken anew each round, since the erase below invalidates the pointer.
    const unsigned char* b = (const unsigned char*)rest.data();
    KeyDecoded d = key_decode(&t, b, (int)rest.size(), 0);
    // All the bytes are already here, so a request for more means the line is quiet and the same
    // bytes are settled with `final`.
    if (d.status == DECODE_NEED_MORE) d = key_decode(&t, b, (int)rest.size(), 1);
    // The loop advances by `consumed` alone; a count of 0 would repeat the same bytes forever.
    EXPECT_GE(d.consumed, 1);
    if (d.key != KEY_IGNORED) keys.push_back(d.key);
    rest.erase(0, (size_t)d.consumed);
  }
  return keys;
}

TEST(KeyDecoder, EveryKeyOfEachTerminal) {
  KeyTable t = defaults();
  struct Case {
    const char* terminal;
    const char* bytes;
    int key;
  } cases[] = {
      {"any", "\r", PC_ENTER},    {"any", " ", PC_SPACE},     {"xterm", "\033OM", PC_ENTER},
      {"xterm", "\033[A", EXT(SCAN_UP)}, {"xterm app", "\033OA", EXT(SCAN_UP)}, {"xterm", "\033[B", EXT(SCAN_DOWN)},
      {"xterm app", "\033OB", EXT(SCAN_DOWN)}, {"xterm", "\033[D", EXT(SCAN_LEFT)}, {"xterm", "\033[C", EXT(SCAN_RIGHT)},
      {"xterm", "\033[H", EXT(SCAN_HOME)}, {"xterm app", "\033OH", EXT(SCAN_HOME)}, {"xterm", "\033[F", EXT(SCAN_END)},
      {"xterm app", "\033OF", EXT(SCAN_END)}, {"xterm", "\033[5~", EXT(SCAN_PGUP)}, {"xterm", "\033[6~", EXT(SCAN_PGDN)},
      {"xterm", "\033[1;5H", EXT(SCAN_CTRL_HOME)}, {"xterm", "\033[1;5F", EXT(SCAN_CTRL_END)},
      {"xterm", "\033[5;5~", EXT(SCAN_CTRL_PGUP)}, {"xterm", "\033[6;5~", EXT(SCAN_CTRL_PGDN)},
      {"xterm", "\033[1;5D", EXT(SCAN_CTRL_LEFT)}, {"xterm", "\033[1;5C", EXT(SCAN_CTRL_RIGHT)},
      {"xterm", "\033OP", EXT(SCAN_F1)}, {"xterm", "\033[2~", EXT(SCAN_INS)}, {"xterm", "\033[3~", EXT(SCAN_DEL)},
      {"xterm", "\033[23~", EXT(SCAN_F11)},
      {"screen/linux", "\033[1~", EXT(SCAN_HOME)}, {"screen/linux", "\033[4~", EXT(SCAN_END)},
      {"rxvt", "\033[7~", EXT(SCAN_HOME)}, {"rxvt", "\033[8~", EXT(SCAN_END)}, {"rxvt", "\033[7^", EXT(SCAN_CTRL_HOME)},
      {"rxvt", "\033[8^", EXT(SCAN_CTRL_END)}, {"rxvt", "\033[5^", EXT(SCAN_CTRL_PGUP)}, {"rxvt", "\033[6^", EXT(SCAN_CTRL_PGDN)},
      {"rxvt", "\033Od", EXT(SCAN_CTRL_LEFT)}, {"rxvt", "\033Oc", EXT(SCAN_CTRL_RIGHT)}, {"rxvt", "\033[11~", EXT(SCAN_F1)},
      {"linux", "\033[[A", EXT(SCAN_F1)}, {"linux", "\033[[E", EXT(SCAN_F5)},
  };
  // The message skips the first byte, which is ESC in the sequences, so that a failure does not
  // send a live control sequence to the terminal showing it.
  for (const Case& c : cases)
    EXPECT_EQ(std::vector<int>{c.key}, keys_of(t, c.bytes)) << c.terminal << " " << c.bytes + 1;
}

// A binding added before the defaults must survive them, as the default for the same sequence is
// Home.
TEST(KeyDecoder, TerminfoBindingsComeFirst) {
  KeyTable t = {};
  key_table_add(&t, "\033[1~", EXT(SCAN_INS));  // a description that says otherwise
  key_table_add_defaults(&t);
  EXPECT_EQ(std::vector<int>{EXT(SCAN_INS)}, keys_of(t, "\033[1~"));
  // None of the next three may enter the table, and an empty or NULL sequence must not crash the
  // call.
  key_table_add(&t, "", EXT(1));
  key_table_add(&t, NULL, EXT(1));
  key_table_add(&t, "\033[1;2;3;4;5;6;7;8~", EXT(1));  // longer than a binding holds
  // The decoder still reads all 18 bytes as one sequence and drops them, so no digits or
  // semicolons turn up as keys.
  EXPECT_EQ(std::vector<int>{}, keys_of(t, "\033[1;2;3;4;5;6;7;8~"));
}

// The Enter or space after an unknown sequence marks where decoding resumes: consuming too little
// would put stray keys before it, consuming too much would swallow it.
TEST(KeyDecoder, UnknownAndModifiedKeys) {
  KeyTable t = defaults();
  struct Case {
    const char* what;
    // A std::string with an explicit length can carry the NUL case, which a C string would end at
    // once.
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"unknown CSI is read whole", "\033[1;2A\r", {PC_ENTER}},
      {"unknown long CSI", "\033[200;300;400~ ", {PC_SPACE}},
      {"unknown SS3", "\033Oz\r", {PC_ENTER}},
      {"rxvt shift ends with $", "\033[7$\r", {PC_ENTER}},
      {"Alt plus a key", "\033x\r", {PC_ENTER}},
      {"Alt plus a sequence", "\033\033[A\r", {PC_ENTER}},
      {"lone Esc", "\033", {PC_ESC}},
      {"Esc twice", "\033\033", {PC_ESC, PC_ESC}},
      {"Esc then Enter", "\033\r", {}},  // within the delay this is Alt+Enter
      {"Ctrl+C is a key", "\003", {PC_CTRL_C}},
      {"NUL is Ctrl+@, never a lead byte", std::string("\0\r", 2), {EXT(SCAN_CTRL_AT), PC_ENTER}},
      {"a CSI broken by a control byte", "\033[1\r", {PC_ENTER}},
      {"several keys at once", "\033[B\033[B\r", {EXT(SCAN_DOWN), EXT(SCAN_DOWN), PC_ENTER}},
      {"UTF-8 bytes pass as codes", "\xc3\xa9", {0xC3, 0xA9}},
  };
  // "Esc twice" takes two rounds: the pair is first settled as one Esc with one byte consumed,
  // then the remaining ESC is settled alone.
  for (const Case& c : cases) EXPECT_EQ(c.keys, keys_of(t, c.bytes)) << c.what;
}

TEST(KeyDecoder, SplitSequencesWaitForTheRest) {
  KeyTable t = defaults();
  const char* seqs[] = {"\033[1;5H", "\033OA", "\033[6~", "\033[[A", "\033\033[B"};
  for (const char* seq : seqs) {
    int n = (int)strlen(seq);
    // Tries every proper prefix, from the lone ESC up to one byte short of the whole; none may be
    // decoded early.
    for (int cut = 1; cut < n; cut++) {
      KeyDecoded d = key_decode(&t, (const unsigned char*)seq, cut, 0);
      EXPECT_EQ(DECODE_NEED_MORE, d.status) << seq + 1 << " cut " << cut;
    }
    KeyDecoded whole = key_decode(&t, (const unsigned char*)seq, n, 0);
    // A complete sequence is decided with `final` still 0, so an ordinary arrow key never waits
    // out the delay.
    EXPECT_EQ(DECODE_DONE, whole.status) << seq + 1;
    EXPECT_EQ(n, whole.consumed) << seq + 1;
  }
  // A sequence cut off by the delay is dropped whole.
  KeyDecoded cut = key_decode(&t, (const unsigned char*)"\033[1;5", 5, 1);
  // If fewer than the 5 bytes were consumed, the rest would come out as typed characters.
  EXPECT_EQ(DECODE_DONE, cut.status);
  EXPECT_EQ(KEY_IGNORED, cut.key);
  EXPECT_EQ(5, cut.consumed);
}

TEST(KeyDecoder, TerminfoNamesCoverTheChooserKeys) {
  std::vector<int> wanted = {EXT(SCAN_HOME), EXT(SCAN_UP), EXT(SCAN_PGUP), EXT(SCAN_LEFT), EXT(SCAN_RIGHT), EXT(SCAN_END), EXT(SCAN_DOWN),
                             EXT(SCAN_PGDN), EXT(SCAN_CTRL_END), EXT(SCAN_CTRL_PGDN), EXT(SCAN_CTRL_HOME), EXT(SCAN_CTRL_PGUP)};
  // Compares key codes and not capability names, so khome and ka1 would each do for Home.
  for (int key : wanted) {
    bool found = false;
    for (int i = 0; i < kTerminfoKeyCount; i++) found |= kTerminfoKeys[i].key == key;
    // Prints the bare scan code of the missing key.
    EXPECT_TRUE(found) << key - KEY_EXTENDED;
  }
}

}  // namespace
