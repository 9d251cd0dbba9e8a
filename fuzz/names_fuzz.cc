// The names file against tables that lie: an index is given, its names file
// built, then changed at the places the input says and its sums repaired
// (as a forger would), so that the checks of what it holds are what stand
// between it and the lookup. Lookups through it must neither fail nor read
// outside it, and what they answer must be lines of the index; a rewrite
// over it must leave a file that answers as the whole index does. The input
// is the index, then "\xff\xff", then changes of three bytes each: where
// (two bytes, scaled to the file) and a mask to flip there.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/line_component.h"
#include "index/line_rules.h"
#include "index/name_pattern.h"
#include "index/names_build.h"
#include "index/names_format.h"
#include "index/names_rebuild.h"
#include "index/names_write.h"
#include "index/narrow.h"
#include "index/sidecar_narrow.h"
#include "index/sidecar_offers.h"
#include "match/entry.h"

namespace {

std::string scratch;

void remove_scratch() {
  for (const char* name : {"/index", "/index.names"}) unlink((scratch + name).c_str());
  rmdir(scratch.c_str());
}

bool put(const std::string& path, const char* data, size_t len) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, len, f) == len;
  return fclose(f) == 0 && ok;
}

std::vector<std::string> lines_of(const Candidates& c) {
  std::vector<std::string> out;
  for (const Line& l : c.items) out.push_back(std::string(l.text, l.len));
  std::sort(out.begin(), out.end());
  return out;
}

// The answer through the names file, or none when it did not answer.
bool through_names(const std::string& index, const NamePattern& p, std::vector<std::string>* out) {
  Candidates c;
  int existed = 0;
  bool answered = sidecar_narrow(&c, index.c_str(), p.get(), &existed) == NAMES_ANSWERED;
  *out = lines_of(c);
  return answered;
}

std::vector<std::string> whole(const std::string& index, const NamePattern& p) {
  Candidates c;
  int existed = 0;
  SysError err = {0, NULL};
  if (!narrow_file(&c, index.c_str(), p.get(), &existed, &err)) abort();
  std::vector<std::string> out = lines_of(c);
  return out;
}

// A name the shell cannot take is never offered, whichever way it came.
std::vector<std::string> typeable(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    std::string_view n = line_last_component(l.data(), l.size());
    if (index_name_typeable(n.data(), n.size())) out.push_back(l);
  }
  return out;
}

// Completion's lines through the names file (one a spelling), or none when
// it did not answer.
bool offers_through_names(const std::string& index, const NamePattern& p, std::vector<std::string>* out) {
  Candidates c;
  c.one_per_name = 1;
  int existed = 0;
  OfferWant want = {1000, {}};
  bool answered = sidecar_offer_lines(&c, index.c_str(), p.get(), want, &existed) == NAMES_ANSWERED;
  *out = lines_of(c);
  return answered;
}

std::vector<std::string> whole_offers(const std::string& index, const NamePattern& p) {
  Candidates c;
  c.one_per_name = 1;
  int existed = 0;
  SysError err = {0, NULL};
  if (!narrow_file(&c, index.c_str(), p.get(), &existed, &err)) abort();
  return typeable(lines_of(c));
}

// Keys from the index's own names, and a few that are in every index or none.
std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys = {"*", "a", "doc"};
  for (size_t pos = 0; pos < text.size() && keys.size() < 7;) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t slash = text.rfind('\\', end == 0 ? 0 : end - 1);
    if (slash != std::string::npos && slash >= pos && end - slash > 1)
      keys.push_back(text.substr(slash + 1, std::min<size_t>(end - slash - 1, 1 + keys.size() % 5)));
    pos = end + 1;
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (scratch.empty()) {
    char templ[] = "/tmp/vorlix-names-fuzz-XXXXXX";
    if (!mkdtemp(templ)) abort();
    scratch = templ;
    atexit(remove_scratch);
  }
  std::string in((const char*)data, size);
  size_t cut = in.find("\xff\xff");
  std::string text = in.substr(0, cut), changes = cut == std::string::npos ? "" : in.substr(cut + 2);
  std::string index = scratch + "/index", names = index + ".names";
  if (!put(index, text.data(), text.size())) abort();
  struct stat st;
  if (stat(index.c_str(), &st) != 0) abort();
  NamesImage image;
  if (names_build_whole(text.data(), text.size(), &image) != NAMES_BUILT) abort();
  names_image_stamp(&image, st);
  for (size_t k = 0; k + 3 <= changes.size(); k += 3) {
    size_t at = ((size_t)(uint8_t)changes[k] << 8 | (uint8_t)changes[k + 1]) * image.len / 65536;
    image.data[at] ^= changes[k + 2];
  }
  names_reseal(image.data.get(), image.len);
  if (!put(names, image.data.get(), image.len)) abort();

  for (const std::string& key : keys_of(text))
    for (int exact = 0; exact < 2; exact++) {
      NamePattern p(key.c_str(), exact);
      std::vector<std::string> got, all = whole(index, p);
      // A lying file may hide lines, never make them up.
      if (through_names(index, p, &got))
        for (const std::string& l : got)
          if (!std::binary_search(all.begin(), all.end(), l)) abort();
      if (offers_through_names(index, p, &got))
        for (const std::string& l : got)
          if (!std::binary_search(all.begin(), all.end(), l)) abort();
    }
  // Made again over it as a lookup has it made (a file whose lies hold
  // together is kept: only what is read is checked), then as a rewrite of
  // the index makes it, which never starts from the old one: the file then
  // tells the truth.
  if (!names_rebuild_here(index.c_str())) abort();
  text += "\\zz\\added\n";
  if (!put(index, text.data(), text.size()) || !names_file_refresh(index.c_str(), text.data(), text.size())) abort();
  for (const std::string& key : keys_of(text)) {
    NamePattern p(key.c_str(), 0);
    std::vector<std::string> got;
    if (through_names(index, p, &got) && got != whole(index, p)) abort();
    // Of fewer than a thousand names, the line a spelling completion keeps.
    if (offers_through_names(index, p, &got) && got.size() < 1000 && typeable(got) != whole_offers(index, p)) abort();
  }
  return 0;
}
