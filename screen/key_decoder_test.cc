#include "screen/key_decoder.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/backend.h"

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
    const unsigned char* b = (const unsigned char*)rest.data();
    KeyDecoded d = key_decode(&t, b, (int)rest.size(), 0);
    if (d.status == DECODE_NEED_MORE) d = key_decode(&t, b, (int)rest.size(), 1);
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
      {"any", "\r", 13},          {"any", " ", 32},           {"xterm", "\033OM", 13},
      {"xterm", "\033[A", EXT(72)}, {"xterm app", "\033OA", EXT(72)}, {"xterm", "\033[B", EXT(80)},
      {"xterm app", "\033OB", EXT(80)}, {"xterm", "\033[D", EXT(75)}, {"xterm", "\033[C", EXT(77)},
      {"xterm", "\033[H", EXT(71)}, {"xterm app", "\033OH", EXT(71)}, {"xterm", "\033[F", EXT(79)},
      {"xterm app", "\033OF", EXT(79)}, {"xterm", "\033[5~", EXT(73)}, {"xterm", "\033[6~", EXT(81)},
      {"xterm", "\033[1;5H", EXT(119)}, {"xterm", "\033[1;5F", EXT(117)},
      {"xterm", "\033[5;5~", EXT(132)}, {"xterm", "\033[6;5~", EXT(118)},
      {"xterm", "\033[1;5D", EXT(115)}, {"xterm", "\033[1;5C", EXT(116)},
      {"xterm", "\033OP", EXT(59)}, {"xterm", "\033[2~", EXT(82)}, {"xterm", "\033[3~", EXT(83)},
      {"xterm", "\033[23~", EXT(133)},
      {"screen/linux", "\033[1~", EXT(71)}, {"screen/linux", "\033[4~", EXT(79)},
      {"rxvt", "\033[7~", EXT(71)}, {"rxvt", "\033[8~", EXT(79)}, {"rxvt", "\033[7^", EXT(119)},
      {"rxvt", "\033[8^", EXT(117)}, {"rxvt", "\033[5^", EXT(132)}, {"rxvt", "\033[6^", EXT(118)},
      {"rxvt", "\033Od", EXT(115)}, {"rxvt", "\033Oc", EXT(116)}, {"rxvt", "\033[11~", EXT(59)},
      {"linux", "\033[[A", EXT(59)}, {"linux", "\033[[E", EXT(63)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::vector<int>{c.key}, keys_of(t, c.bytes)) << c.terminal << " " << c.bytes + 1;
}

TEST(KeyDecoder, TerminfoBindingsComeFirst) {
  KeyTable t = {};
  key_table_add(&t, "\033[1~", EXT(82));  // a description that says otherwise
  key_table_add_defaults(&t);
  EXPECT_EQ(std::vector<int>{EXT(82)}, keys_of(t, "\033[1~"));
  key_table_add(&t, "", EXT(1));
  key_table_add(&t, NULL, EXT(1));
  key_table_add(&t, "\033[1;2;3;4;5;6;7;8~", EXT(1));  // longer than a binding holds
  EXPECT_EQ(std::vector<int>{}, keys_of(t, "\033[1;2;3;4;5;6;7;8~"));
}

TEST(KeyDecoder, UnknownAndModifiedKeys) {
  KeyTable t = defaults();
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"unknown CSI is read whole", "\033[1;2A\r", {13}},
      {"unknown long CSI", "\033[200;300;400~ ", {32}},
      {"unknown SS3", "\033Oz\r", {13}},
      {"rxvt shift ends with $", "\033[7$\r", {13}},
      {"Alt plus a key", "\033x\r", {13}},
      {"Alt plus a sequence", "\033\033[A\r", {13}},
      {"lone Esc", "\033", {27}},
      {"Esc twice", "\033\033", {27, 27}},
      {"Esc then Enter", "\033\r", {}},  // within the delay this is Alt+Enter
      {"Ctrl+C is a key", "\003", {3}},
      {"NUL is Ctrl+@, never a lead byte", std::string("\0\r", 2), {EXT(3), 13}},
      {"a CSI broken by a control byte", "\033[1\r", {13}},
      {"several keys at once", "\033[B\033[B\r", {EXT(80), EXT(80), 13}},
      {"UTF-8 bytes pass as codes", "\xc3\xa9", {0xC3, 0xA9}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.keys, keys_of(t, c.bytes)) << c.what;
}

TEST(KeyDecoder, SplitSequencesWaitForTheRest) {
  KeyTable t = defaults();
  const char* seqs[] = {"\033[1;5H", "\033OA", "\033[6~", "\033[[A", "\033\033[B"};
  for (const char* seq : seqs) {
    int n = (int)strlen(seq);
    for (int cut = 1; cut < n; cut++) {
      KeyDecoded d = key_decode(&t, (const unsigned char*)seq, cut, 0);
      EXPECT_EQ(DECODE_NEED_MORE, d.status) << seq + 1 << " cut " << cut;
    }
    KeyDecoded whole = key_decode(&t, (const unsigned char*)seq, n, 0);
    EXPECT_EQ(DECODE_DONE, whole.status) << seq + 1;
    EXPECT_EQ(n, whole.consumed) << seq + 1;
  }
  // A sequence cut off by the delay is dropped whole.
  KeyDecoded cut = key_decode(&t, (const unsigned char*)"\033[1;5", 5, 1);
  EXPECT_EQ(DECODE_DONE, cut.status);
  EXPECT_EQ(KEY_IGNORED, cut.key);
  EXPECT_EQ(5, cut.consumed);
}

TEST(KeyDecoder, TerminfoNamesCoverTheChooserKeys) {
  std::vector<int> wanted = {EXT(71), EXT(72), EXT(73), EXT(75), EXT(77), EXT(79), EXT(80),
                             EXT(81), EXT(117), EXT(118), EXT(119), EXT(132)};
  for (int key : wanted) {
    bool found = false;
    for (int i = 0; i < kTerminfoKeyCount; i++) found |= kTerminfoKeys[i].key == key;
    EXPECT_TRUE(found) << key - KEY_EXTENDED;
  }
}

}  // namespace
