// The key decoder on arbitrary byte streams, arriving in arbitrary pieces
// with arbitrary pauses.
#include <stdint.h>
#include <stdlib.h>

#include "screen/backend.h"
#include "screen/key_decoder.h"
#include "screen/pc_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KeyTable table;
  if (table.count == 0) {
    key_table_add(&table, "\033[1~", KEY_EXTENDED + SCAN_HOME);
    key_table_add_defaults(&table);
  }
  if (size < 1) return 0;
  unsigned pauses = data[0];
  const uint8_t* bytes = data + 1;
  int len = (int)size - 1, start = 0, arrived = 0, step = 0;
  while (start < len) {
    arrived += 1 + (int)((pauses >> (step++ % 8)) & 3);
    if (arrived > len) arrived = len;
    int final = arrived == len || ((pauses >> (step % 8)) & 1);
    KeyDecoded d = key_decode(&table, bytes + start, arrived - start, final);
    if (d.status == DECODE_NEED_MORE) {
      if (final && arrived == len) abort();  // a settled stream must decode
      continue;
    }
    if (d.consumed < 1 || d.consumed > arrived - start) abort();
    if (d.key < KEY_IGNORED || d.key >= KEY_EXTENDED + 256) abort();
    if (d.key == 0) abort();  // a plain 0 would pose as an extended key's lead
    start += d.consumed;
    if (arrived < start) arrived = start;
  }
  return 0;
}
