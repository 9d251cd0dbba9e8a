#include "index/names_file.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "index/line_component.h"
#include "index/line_rules.h"
#include "match/name_key.h"
#include "match/text/ascii_fold.h"
#include "match/text/fold_search.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"

std::string names_file_path(const char* target) { return std::string(target) + ".names"; }

bool NamesFile::open_beside(const char* target, const struct stat& index_st) {
  if (data_) return false;  // one file an object
  struct stat st;
  // Never a symlink, a FIFO or another user's file.
  UniqueFd fd = open_file(names_file_path(target).c_str(), FILE_READ_HERE, &st, NULL);
  if (!fd.valid()) return false;
  bool ok = (size_t)st.st_size >= sizeof(NamesHeader) && map_file(fd.get(), (size_t)st.st_size, &map_, NULL);
  if (!ok) return false;
  data_ = map_.data, len_ = map_.len;
  return check_open(index_st);
}

bool NamesFile::check_open(const struct stat& st) {
  NamesHeader& h = head_;
  memcpy(&h, data_, sizeof h);
  if (memcmp(h.magic, names_magic(), sizeof h.magic) != 0 || h.version != NAMES_VERSION) return false;
  if (h.dev != (uint64_t)st.st_dev || h.ino != (uint64_t)st.st_ino || h.size != (uint64_t)st.st_size ||
      h.mtime_sec != st.st_mtim.tv_sec || h.mtime_nsec != st.st_mtim.tv_nsec ||
      h.ctime_sec != st.st_ctim.tv_sec || h.ctime_nsec != st.st_ctim.tv_nsec)
    return false;
  if (h.text_len > h.size || h.size - h.text_len > 1 || !names_counts_bounded(h)) return false;
  layout_ = names_layout(h);
  if (layout_.file_len != len_) return false;
  if (names_head_sum(h, data_ + layout_.sums_at, 8 * layout_.blocks) != h.head_sum) return false;
  checked_.assign(layout_.blocks, 0);
  return tables_meet();
}

// Each table's ends against the header's sizes: a block or two each, so
// that a forger who resealed the sums must still make the tables agree.
bool NamesFile::tables_meet() {
  const NamesHeader& h = head_;
  uint32_t s0, sn, f0, fn, b0, bn;
  if (!u32_at(layout_.starts_at, &s0) || !u32_at(layout_.starts_at + 4 * h.name_count, &sn) ||
      !u32_at(layout_.firsts_at, &f0) || !u32_at(layout_.firsts_at + 4 * h.name_count, &fn) ||
      !u32_at(layout_.buckets_at, &b0) || !u32_at(layout_.buckets_at + 4 * (1ull << h.bucket_bits), &bn))
    return false;
  if (s0 != 0 || sn != h.names_bytes || f0 != 0 || fn != h.line_count || b0 != 0 || bn != h.posting_bytes)
    return false;
  // Every name has a line and a short entry (the empty name the empty key's).
  if (h.line_count < h.name_count || (h.name_count == 0) != (h.short_count == 0)) return false;
  return h.name_count == 0 || h.names_bytes >= h.name_count;
}

bool NamesFile::span(uint64_t at, uint64_t len) {
  const uint64_t base = sizeof(NamesHeader);
  if (at < base || at > layout_.sums_at || len > layout_.sums_at - at) return false;
  if (len == 0) return true;
  for (uint64_t b = (at - base) >> NAMES_BLOCK_SHIFT; b <= (at + len - 1 - base) >> NAMES_BLOCK_SHIFT; b++) {
    if (checked_[b]) continue;
    uint64_t from = base + (b << NAMES_BLOCK_SHIFT);
    uint64_t n = std::min<uint64_t>(NAMES_BLOCK, layout_.sums_at - from);
    uint64_t sum;
    memcpy(&sum, data_ + layout_.sums_at + 8 * b, 8);
    if (names_checksum(data_ + from, n, b) != sum) return false;
    checked_[b] = 1;
  }
  return true;
}

bool NamesFile::u32_at(uint64_t at, uint32_t* v) {
  if (!span(at, 4)) return false;
  memcpy(v, data_ + at, 4);
  return true;
}

bool NamesFile::name(uint32_t i, std::string_view* out) { return name_read(i, out, true); }

bool NamesFile::peek_u32(uint64_t at, uint32_t* v) {
  if (at < sizeof(NamesHeader) || at > layout_.sums_at || layout_.sums_at - at < 4) return false;
  memcpy(v, data_ + at, 4);
  return true;
}

bool NamesFile::name_read(uint32_t i, std::string_view* out, bool summed) {
  uint32_t start, end;
  auto u32 = [this, summed](uint64_t at, uint32_t* v) { return summed ? u32_at(at, v) : peek_u32(at, v); };
  if (i >= head_.name_count || !u32(layout_.starts_at + 4ull * i, &start) || !u32(layout_.starts_at + 4ull * (i + 1), &end))
    return false;
  // A name starts just after the LF of the one before, and holds none.
  uint32_t from = start ? start - 1 : 0;
  if (start >= end || end > head_.names_bytes || (summed && !span(layout_.names_at + from, end - from))) return false;
  const char* s = data_ + layout_.names_at;
  if ((start && s[start - 1] != '\n') || s[end - 1] != '\n' || memchr(s + start, '\n', end - 1 - start))
    return false;
  *out = std::string_view(s + start, end - 1 - start);
  return true;
}

bool NamesFile::line_count(uint32_t i, uint64_t* count) {
  uint32_t a, b;
  if (!line_range(i, &a, &b)) return false;
  *count = b - a;
  return true;
}

bool NamesFile::line_range(uint32_t i, uint32_t* a, uint32_t* b) {
  return i < head_.name_count && u32_at(layout_.firsts_at + 4ull * i, a) &&
         u32_at(layout_.firsts_at + 4ull * (i + 1), b) && *a < *b && *b <= head_.line_count;
}

uint64_t NamesFile::offset_at(uint64_t at) const {
  if (head_.offset_width == 8) {
    uint64_t v;
    memcpy(&v, data_ + at, 8);
    return v;
  }
  uint32_t v32;
  memcpy(&v32, data_ + at, 4);
  return v32;
}

bool NamesFile::offsets(uint32_t i, std::vector<uint64_t>* out) {
  uint32_t a, b;
  if (!line_range(i, &a, &b)) return false;
  uint32_t w = head_.offset_width;
  uint64_t at = layout_.offsets_at + (uint64_t)a * w;
  if (!span(at, (uint64_t)(b - a) * w)) return false;
  uint64_t last = 0;
  for (uint32_t k = 0; k < b - a; k++, at += w) {
    uint64_t v = offset_at(at);
    // Rising within the text: each line once.
    if (v >= head_.text_len || (k > 0 && v <= last)) return false;
    out->push_back(v);
    last = v;
  }
  return true;
}

bool NamesFile::spelled(uint32_t i, std::vector<uint32_t>* out) {
  uint32_t a, b;
  if (!line_range(i, &a, &b)) return false;
  uint64_t from = layout_.spells_at + (a >> 3), to = layout_.spells_at + ((b - 1) >> 3) + 1;
  if (!span(from, to - from)) return false;
  const unsigned char* bits = (const unsigned char*)data_ + layout_.spells_at;
  if (!(bits[a >> 3] >> (a & 7) & 1)) return false;
  for (uint32_t k = a; k < b; k++)
    if (bits[k >> 3] >> (k & 7) & 1) out->push_back(k - a);
  return true;
}

bool NamesFile::offsets_at(uint32_t i, const std::vector<uint32_t>& places, std::vector<uint64_t>* out) {
  uint32_t a, b;
  if (!line_range(i, &a, &b)) return false;
  uint32_t w = head_.offset_width;
  uint64_t last = 0;
  for (size_t k = 0; k < places.size(); k++) {
    if (places[k] >= b - a || (k > 0 && places[k] <= places[k - 1])) return false;
    uint64_t at = layout_.offsets_at + (uint64_t)(a + places[k]) * w;
    if (!span(at, w)) return false;
    uint64_t v = offset_at(at);
    if (v >= head_.text_len || (k > 0 && v <= last)) return false;
    out->push_back(v);
    last = v;
  }
  return true;
}

bool NamesFile::line_is(uint32_t i, const char* line, size_t len) {
  std::string_view folded;
  size_t n = index_entry_len(line, len);
  if (!n || !name(i, &folded)) return false;
  std::string_view comp = line_last_component(line, n);
  return comp.size() == folded.size() && ascii_fold_equal(comp.data(), folded.data(), comp.size());
}

bool NamesFile::short_entry(uint32_t key, NamesShort* out) {
  uint64_t lo = 0, hi = head_.short_count;
  // The keys met on the way bound those between them: rising, in range.
  uint64_t key_lo = 0, key_hi = NAMES_SHORT_KEYS;
  while (lo < hi) {
    uint64_t mid = lo + (hi - lo) / 2;
    uint64_t at = layout_.shorts_at + sizeof(NamesShort) * mid;
    if (!span(at, sizeof(NamesShort))) return false;
    NamesShort e;
    memcpy(&e, data_ + at, sizeof e);
    if (e.key < key_lo || e.key >= key_hi) return false;
    // An entry is there because some name holds its key, so it has lines.
    if (e.lines == 0 || e.lines > head_.line_count || e.exact > head_.name_count) return false;
    if (e.key == key) {
      *out = e;
      return true;
    }
    if (e.key < key) lo = mid + 1, key_lo = e.key + 1;
    else hi = mid, key_hi = e.key;
  }
  *out = NamesShort{key, 0, 0};
  return true;
}

bool NamesFile::postings(uint32_t bucket, std::vector<uint32_t>* out) {
  uint32_t a, b;
  if (!u32_at(layout_.buckets_at + 4ull * bucket, &a) || !u32_at(layout_.buckets_at + 4ull * (bucket + 1), &b) ||
      a > b || b > head_.posting_bytes || !span(layout_.postings_at + a, b - a))
    return false;
  const unsigned char* p = (const unsigned char*)data_ + layout_.postings_at;
  uint64_t next = 0;  // the least number the next name may have
  for (uint32_t at = a; at < b;) {
    uint64_t v = 0;
    int shift = 0;
    for (;;) {
      if (at >= b || shift > 28) return false;
      unsigned char c = p[at++];
      v |= (uint64_t)(c & 0x7F) << shift;
      shift += 7;
      if (!(c & 0x80)) break;
    }
    uint64_t name = next + v;
    if (name >= head_.name_count) return false;
    out->push_back((uint32_t)name);
    next = name + 1;
  }
  return true;
}

// The names holding the key: the names of the rarest of its pieces' buckets,
// narrowed by the others' while many are left, then each one's bytes searched.
bool NamesFile::gram_names(const EntryPattern& p, const Visit& visit, bool summed) {
  const unsigned char* key = (const unsigned char*)p.key;
  uint32_t bits = (uint32_t)head_.bucket_bits;
  std::vector<std::pair<uint32_t, uint32_t>> buckets;  // bytes, bucket
  for (size_t j = 0; j + 3 <= p.key_len; j++) {
    uint32_t b = names_bucket(key + j, bits), from, to;
    if (!u32_at(layout_.buckets_at + 4ull * b, &from) || !u32_at(layout_.buckets_at + 4ull * (b + 1), &to) ||
        from > to)
      return false;
    buckets.push_back({to - from, b});
  }
  std::sort(buckets.begin(), buckets.end());
  buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
  std::vector<uint32_t> found, other, both;
  if (!postings(buckets[0].second, &found)) return false;
  size_t used = 1;
  for (; used < buckets.size() && found.size() > 16; used++) {
    other.clear(), both.clear();
    if (!postings(buckets[used].second, &other)) return false;
    std::set_intersection(found.begin(), found.end(), other.begin(), other.end(), std::back_inserter(both));
    found.swap(both);
  }
  for (uint32_t i : found) {
    std::string_view n;
    if (!name_read(i, &n, summed)) return false;
    bool take = p.exact ? n.size() == p.key_len && memcmp(n.data(), p.key, p.key_len) == 0
                        : fold_search(n.data(), n.size(), 0, p.key, p.key_len) < n.size();
    // A name is posted under a bucket only for a piece of its own there,
    // which one holding the key has.
    for (size_t k = 0; k < used && !take; k++) {
      const unsigned char* u = (const unsigned char*)n.data();
      size_t j = 0;
      while (j + 3 <= n.size() && names_bucket(u + j, bits) != buckets[k].second) j++;
      if (j + 3 > n.size()) return false;
    }
    if (take && !visit(i, n)) break;
  }
  return true;
}

bool NamesFile::names_by_grams(const EntryPattern& p, std::vector<uint32_t>* out) {
  return gram_names(
      p,
      [out](uint32_t i, std::string_view) {
        out->push_back(i);
        return true;
      },
      true);
}

// Every name searched in turn (the names' bytes are in number order), for
// a key too short for the pieces or one every name holds.
bool NamesFile::scan_names(const EntryPattern& p, const Visit& visit) {
  uint64_t bytes = head_.names_bytes;
  const char* s = data_ + layout_.names_at;
  uint64_t pos = 0;
  uint32_t i = 0;
  while (pos < bytes && i < head_.name_count) {
    uint64_t hit = p.all || p.key_len == 0 ? pos : fold_search(s, bytes, pos, p.key, p.key_len);
    if (hit >= bytes) break;
    // The key holds no LF, so the name holding the place is the one after
    // the LFs before it.
    i += (uint32_t)std::count(s + pos, s + hit, '\n');
    const char* back = (const char*)memrchr(s + pos, '\n', hit - pos);
    uint64_t start = back ? (uint64_t)(back - s) + 1 : pos;
    const char* lf = (const char*)memchr(s + hit, '\n', bytes - hit);
    uint64_t end = lf ? (uint64_t)(lf - s) : bytes;
    uint32_t listed;
    // The name is where the starts say.
    if (i >= head_.name_count || !peek_u32(layout_.starts_at + 4ull * i, &listed) || listed != start) return false;
    if (!visit(i, std::string_view(s + start, end - start))) break;
    pos = end + 1;
    i++;
  }
  return true;
}

bool NamesFile::each_holding(const EntryPattern& p, const Visit& visit) {
  if (!p.key || memchr(p.key, '\n', p.key_len) || memchr(p.key, '\\', p.key_len)) return true;
  if (p.exact && p.key_len > 2) return gram_names(p, visit, false);
  if (p.exact) {
    std::vector<uint32_t> names;
    uint64_t lines;
    if (matching(p, 0, &names, &lines) == DAMAGED) return false;
    for (uint32_t i : names) {
      std::string_view n;
      if (!name(i, &n)) return false;
      if (!visit(i, n)) break;
    }
    return true;
  }
  if (p.all || p.key_len == 0) return scan_names(p, visit);
  if (p.key_len > 2) return gram_names(p, visit, false);
  NamesShort e;
  if (!short_entry(names_short_key((const unsigned char*)p.key, p.key_len), &e)) return false;
  return e.lines == 0 || scan_names(p, visit);
}

// The names holding a key of one or two bytes: all of them searched, as
// such a key is in too many pieces to list; asked only when its lines are few.
bool NamesFile::names_holding_short(const EntryPattern& p, std::vector<uint32_t>* out) {
  uint64_t names_at = layout_.names_at, bytes = head_.names_bytes;
  if (!span(names_at, bytes)) return false;
  const char* s = data_ + names_at;
  for (size_t pos = 0; pos < bytes;) {
    size_t hit = fold_search(s, bytes, pos, p.key, p.key_len);
    if (hit >= bytes) break;
    // The name whose bytes hold the place.
    uint64_t lo = 0, hi = head_.name_count;
    while (hi - lo > 1) {
      uint64_t mid = lo + (hi - lo) / 2;
      uint32_t start;
      if (!u32_at(layout_.starts_at + 4 * mid, &start)) return false;
      if (start <= hit) lo = mid;
      else hi = mid;
    }
    uint32_t start;
    std::string_view n;
    if (!u32_at(layout_.starts_at + 4 * lo, &start) || !name((uint32_t)lo, &n)) return false;
    if (hit < start || hit >= start + n.size() + 1) return false;
    // A key that runs over a name's LF is in no name.
    if (hit + p.key_len <= start + n.size()) out->push_back((uint32_t)lo);
    pos = start + n.size() + 1;
  }
  return true;
}

NamesFile::Found NamesFile::matching(const EntryPattern& p, uint64_t list_lines_max, std::vector<uint32_t>* names,
                                     uint64_t* lines) {
  *lines = 0;
  if (!p.key) return FOUND;
  if (p.all || (p.key_len == 0 && !p.exact)) {
    *lines = head_.line_count;
    if (*lines > list_lines_max) return TOO_MANY_TO_LIST;
    for (uint32_t i = 0; i < head_.name_count; i++) names->push_back(i);
  } else if (memchr(p.key, '\n', p.key_len) || memchr(p.key, '\\', p.key_len)) {
    return FOUND;  // no name holds either
  } else if (p.key_len <= 2) {
    NamesShort e;
    if (!short_entry(names_short_key((const unsigned char*)p.key, p.key_len), &e)) return DAMAGED;
    std::string_view n;
    if (e.exact && (!name(e.exact - 1, &n) || n.size() != p.key_len || memcmp(n.data(), p.key, p.key_len) != 0))
      return DAMAGED;
    // Names that hold the key are searched when they are few, so that the
    // entry's claims are checked against them; an exact key said to be no
    // name is believed only when they are too many to search.
    if (p.exact && (e.exact || !e.lines || e.lines > list_lines_max)) {
      if (e.exact) names->push_back(e.exact - 1);
    } else {
      if (!p.exact) *lines = e.lines;
      if (*lines > list_lines_max) return TOO_MANY_TO_LIST;
      std::vector<uint32_t> holding;
      if (e.lines && !names_holding_short(p, &holding)) return DAMAGED;
      uint64_t sum = 0;
      for (uint32_t i : holding) {
        uint64_t c;
        if (!line_count(i, &c) || !name(i, &n)) return DAMAGED;
        sum += c;
        bool is_key = n.size() == p.key_len && memcmp(n.data(), p.key, p.key_len) == 0;
        if (is_key && e.exact != i + 1) return DAMAGED;
        if (!p.exact || is_key) names->push_back(i);
      }
      if (sum != e.lines) return DAMAGED;
    }
  } else if (!names_by_grams(p, names)) {
    return DAMAGED;
  }
  uint64_t sum = 0;
  for (uint32_t i : *names) {
    uint64_t n;
    if (!line_count(i, &n)) return DAMAGED;
    sum += n;
  }
  *lines = sum;
  return FOUND;
}

namespace {

struct Vouch {
  const char* target;
  const struct stat* st;
  bool whole;
  bool sound;
};

void open_only(void* ctx) {
  Vouch* v = (Vouch*)ctx;
  NamesFile names;
  v->sound = names.open_beside(v->target, *v->st) && (!v->whole || names.check_all());
}

}  // namespace

bool names_file_names_index(const char* target, const struct stat& st) {
  Vouch v = {target, &st, false, false};
  return run_map_guarded(open_only, &v) && v.sound;
}

bool names_file_sound(const char* target, const struct stat& st) {
  Vouch v = {target, &st, true, false};
  return run_map_guarded(open_only, &v) && v.sound;
}
