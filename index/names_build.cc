#include "index/names_build.h"

#include <string.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string_view>
#include <utility>

#include "index/line_component.h"
#include "index/line_rules.h"
#include "index/lines.h"
#include "index/name_table.h"
#include "index/names_format.h"
#include "index/parallel.h"
#include "match/name_key.h"
#include "match/text/ascii_fold.h"
#include "sys/mapped_file.h"
#include "sys/process.h"

std::string_view NamesList::name(uint32_t i) const {
  size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size() - 1;
  return std::string_view(text.data() + starts[i], end - starts[i]);
}

namespace {

enum : size_t { PART_BYTES_MIN = 2 << 20, NAMES_PER_PART_MIN = 16384 };
enum { CTRL_Z = 0x1A };

// Distinct names, folded, one after another, each with its LF.
struct NameSet {
  Bytes text;
  std::vector<uint32_t> starts;
  NameTable table;

  std::string_view name(uint32_t i) const {
    size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size() - 1;
    return std::string_view(text.data() + starts[i], end - starts[i]);
  }

  // The number of the folded name `f`, added when new; false when memory
  // runs out or the names outgrow the layout.
  bool number(std::string_view f, uint32_t* at) {
    uint32_t fresh = (uint32_t)starts.size();
    auto name_of = [this](uint32_t i) { return name(i); };
    if (!table.place(f, name_hash(f), fresh, name_of, at)) return false;
    if (*at != fresh) return true;
    if (text.size() + f.size() + 1 > UINT32_MAX) return false;
    starts.push_back((uint32_t)text.size());
    text.append(f.data(), f.size());
    text.push_back('\n');
    return true;
  }
};

// The lines of a run of pieces: each one's name, as the part numbers its
// names, and its offset.
struct Part {
  std::vector<NamesPiece> pieces;
  NameSet names;
  std::vector<uint32_t> line_name;
  std::vector<uint64_t> line_at;
  std::vector<uint32_t> line_spell;  // each line's names_spelling_mask
  // Its entries' lines in line order, and the first and last of them (a
  // copy: the pages may go back, or be cut short, before the parts meet).
  bool in_order = true;
  std::string first_line, last_line;
  std::vector<uint32_t> to_global;  // the part's name i is name to_global[i] of the file
  // A part that meets more names than its share of the most stops there:
  // an index of about a name a line is told early, and costs little.
  size_t names_max = SIZE_MAX;
  bool give_back = false;  // the pieces are a file's map: pages read go back
  bool ok = false, too_many = false;
};

enum : size_t { GIVE_BACK_BYTES = 1 << 20 };

bool collect_piece(Part* p, const NamesPiece& piece) {
  char folded[INDEX_LINE_MAX];
  const char* data = piece.data;
  const char* held = data;  // the map's pages from here on are still ours
  std::string_view last = p->last_line;
  size_t lines_before = p->line_at.size();
  for (size_t pos = 0; pos < piece.len;) {
    const char* lf = (const char*)memchr(data + pos, '\n', piece.len - pos);
    size_t end = lf ? (size_t)(lf - data) : piece.len;
    size_t n = index_entry_len(data + pos, end - pos);
    if (n) {
      std::string_view comp = line_last_component(data + pos, n);
      ascii_fold_copy(folded, comp.data(), comp.size());
      uint32_t at;
      if (!p->names.number(std::string_view(folded, comp.size()), &at)) return false;
      p->line_name.push_back(at);
      p->line_at.push_back(piece.at + pos);
      p->line_spell.push_back(names_spelling_mask(comp.data(), comp.size(), n < end - pos));
      std::string_view line(data + pos, end - pos);
      if (p->line_at.size() == 1) p->first_line.assign(line);
      else if (p->in_order && line_order(last.data(), last.size(), line.data(), line.size()) > 0) p->in_order = false;
      last = line;
      if (p->names.starts.size() > p->names_max) {
        p->too_many = true;
        return false;
      }
    }
    pos = end + 1;
    if (p->give_back && (size_t)(data + pos - held) >= GIVE_BACK_BYTES)
      held = (const char*)map_give_back(held, data + pos);
  }
  if (p->line_at.size() > lines_before) p->last_line.assign(last.data(), last.size());
  if (p->give_back) map_give_back(held, data + piece.len);
  return true;
}

// The pieces cut into `parts` runs of about equal bytes, each cut at a line's start.
bool cut_pieces(const std::vector<NamesPiece>& pieces, size_t total, int parts, std::vector<Part>* out) {
  size_t share = total / (size_t)parts + 1, in_part = 0;
  int k = 0;
  for (const NamesPiece& piece : pieces) {
    NamesPiece rest = piece;
    while (rest.len > 0) {
      size_t room = share > in_part ? share - in_part : 0;
      size_t take = rest.len;
      if (take > room && k + 1 < parts) {
        const char* lf = (const char*)memchr(rest.data + room, '\n', rest.len - room);
        take = lf ? (size_t)(lf - rest.data) + 1 : rest.len;
      }
      (*out)[k].pieces.push_back(NamesPiece{rest.data, take, rest.at});
      rest.data += take, rest.len -= take, rest.at += take;
      in_part += take;
      if (in_part >= share && k + 1 < parts) k++, in_part = 0;
    }
  }
  return true;
}

int usable_parts(size_t work, size_t per_part_min) {
  int parts = usable_cpus();
  if (parts > PARALLEL_PARTS_MAX) parts = PARALLEL_PARTS_MAX;
  if ((size_t)parts > work / per_part_min) parts = (int)(work / per_part_min);
  return parts < 1 ? 1 : parts;
}

// Every part's lines read, and its names numbered as the file numbers them:
// in the order of their first lines.
NamesBuilt collect(const std::vector<NamesPiece>& pieces, size_t names_max, bool give_back, std::vector<Part>* parts,
                   NameSet* all, std::vector<uint32_t>* counts, bool* in_order) {
  size_t total = 0;
  for (const NamesPiece& p : pieces) total += p.len;
  int n = usable_parts(total, PART_BYTES_MIN);
  parts->resize((size_t)n);
  if (!cut_pieces(pieces, total, n, parts)) return NAMES_BUILD_FAILED;
  if (names_max != SIZE_MAX)
    for (Part& p : *parts) p.names_max = names_max / (size_t)n + 1;
  for (Part& p : *parts) p.give_back = give_back;
  run_parts(n, [parts](int k) {
    Part* p = &(*parts)[(size_t)k];
    struct Job {
      Part* p;
    } job = {p};
    // The pieces may be a map another program cuts short.
    auto read = [](void* ctx) {
      Part* part = ((Job*)ctx)->p;
      for (const NamesPiece& piece : part->pieces)
        if (!collect_piece(part, piece)) return;
      part->ok = true;
    };
    if (!run_map_guarded(read, &job)) p->ok = false;
  });
  for (Part& p : *parts)
    if (p.too_many) return NAMES_TOO_MANY;
  *in_order = true;
  std::string_view last;
  bool have_last = false;
  for (Part& p : *parts) {
    if (!p.ok) return NAMES_BUILD_FAILED;
    p.to_global.reserve(p.names.starts.size());
    for (uint32_t i = 0; i < p.names.starts.size(); i++) {
      uint32_t g;
      if (!all->number(p.names.name(i), &g)) return NAMES_BUILD_FAILED;
      if (all->starts.size() > names_max) return NAMES_TOO_MANY;
      p.to_global.push_back(g);
    }
    p.names = NameSet();  // its memory back before the next part's names are placed
    if (!p.line_at.empty()) {
      if (!p.in_order || (have_last && line_order(last.data(), last.size(), p.first_line.data(), p.first_line.size()) > 0))
        *in_order = false;
      last = p.last_line, have_last = true;
    }
    counts->resize(all->starts.size(), 0);
    for (uint32_t i : p.line_name) (*counts)[p.to_global[i]]++;
  }
  return NAMES_BUILT;
}

size_t varint_len(uint32_t v) { return v < (1u << 7) ? 1 : v < (1u << 14) ? 2 : v < (1u << 21) ? 3 : v < (1u << 28) ? 4 : 5; }

char* put_varint(char* to, uint32_t v) {
  while (v >= 0x80) *to++ = (char)(v | 0x80), v >>= 7;
  *to++ = (char)v;
  return to;
}

// One thread's share of the names for the short keys and the postings.
struct GramPart {
  uint32_t lo, hi;
  // Per bucket: the first name of this share holding it, the last plus one
  // (0: none), and the bytes of the steps after the first. Once the shares
  // are joined: where this share writes, and the last name before it plus one.
  std::vector<uint32_t> first, last, bytes;
  // The short keys this share's names hold, each with their lines, by
  // key; and those equal to a name, with the name plus one.
  std::vector<std::pair<uint32_t, uint64_t>> shorts;
  std::vector<std::pair<uint32_t, uint32_t>> exact;
  bool ok = false;
};

struct Grams {
  const NamesList* names;
  const std::vector<uint32_t>* counts;
  uint32_t bits;
  std::vector<GramPart> parts;
};

// The short keys of a share's names: counted in a table of every key for
// a large share; for a small one (an index of a few lines is rewritten at
// every md) the pairs of key and name are sorted instead, as zeroing the
// table would cost more than the rest of the file.
enum : size_t { SHORT_TABLE_BYTES_MIN = 1 << 16 };

bool count_shorts(const Grams* g, GramPart* p) {
  size_t bytes = 0;
  for (uint32_t i = p->lo; i < p->hi; i++) bytes += g->names->name(i).size();
  auto each_key = [&](uint32_t i, auto&& take) {
    std::string_view name = g->names->name(i);
    const unsigned char* s = (const unsigned char*)name.data();
    for (size_t j = 0; j < name.size(); j++) {
      take(names_short_key(s + j, 1));
      if (j + 1 < name.size()) take(names_short_key(s + j, 2));
    }
    if (name.empty()) take(names_short_key(s, 0));
    if (name.size() <= 2) p->exact.push_back(std::make_pair(names_short_key(s, name.size()), i + 1));
  };
  if (bytes >= SHORT_TABLE_BYTES_MIN) {
    std::vector<uint64_t> lines(NAMES_SHORT_KEYS, 0);
    std::vector<uint32_t> seen(NAMES_SHORT_KEYS, 0);  // the name + 1 that counted a key last
    for (uint32_t i = p->lo; i < p->hi; i++) {
      uint32_t n = (*g->counts)[i];
      each_key(i, [&](uint32_t key) {
        if (seen[key] != i + 1) seen[key] = i + 1, lines[key] += n;
      });
    }
    for (uint32_t key = 0; key < NAMES_SHORT_KEYS; key++)
      if (lines[key]) p->shorts.push_back(std::make_pair(key, lines[key]));
    return true;
  }
  std::vector<uint64_t> pairs;  // key << 32 | name
  for (uint32_t i = p->lo; i < p->hi; i++) each_key(i, [&](uint32_t key) { pairs.push_back((uint64_t)key << 32 | i); });
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (uint64_t kn : pairs) {
    uint32_t key = (uint32_t)(kn >> 32);
    uint64_t n = (*g->counts)[(uint32_t)kn];
    if (!p->shorts.empty() && p->shorts.back().first == key) p->shorts.back().second += n;
    else p->shorts.push_back(std::make_pair(key, n));
  }
  return true;
}

void count_grams(Grams* g, GramPart* p) {
  size_t buckets = (size_t)1 << g->bits;
  p->first.assign(buckets, 0), p->last.assign(buckets, 0), p->bytes.assign(buckets, 0);
  if (!count_shorts(g, p)) return;
  for (uint32_t i = p->lo; i < p->hi; i++) {
    std::string_view name = g->names->name(i);
    const unsigned char* s = (const unsigned char*)name.data();
    for (size_t j = 0; j + 3 <= name.size(); j++) {
      uint32_t b = names_bucket(s + j, g->bits);
      uint32_t last = p->last[b];
      if (last == i + 1) continue;
      if (last == 0) p->first[b] = i;
      else p->bytes[b] += (uint32_t)varint_len(i - last);
      p->last[b] = i + 1;
    }
  }
  p->ok = true;
}

// Where each bucket starts once the shares are joined, and where each share
// writes in it; false when the postings outgrow the layout.
bool join_grams(Grams* g, std::vector<uint32_t>* bucket_at) {
  size_t buckets = (size_t)1 << g->bits;
  bucket_at->resize(buckets + 1);
  uint64_t at = 0;
  for (size_t b = 0; b < buckets; b++) {
    (*bucket_at)[b] = (uint32_t)at;
    uint32_t before = 0;  // the last name before, plus one
    for (GramPart& p : g->parts) {
      if (!p.last[b]) continue;
      uint64_t from = at;
      at += varint_len(p.first[b] - before) + p.bytes[b];
      p.first[b] = (uint32_t)from;
      p.bytes[b] = before;
      before = p.last[b];
    }
    if (at > UINT32_MAX) return false;
  }
  (*bucket_at)[buckets] = (uint32_t)at;
  return true;
}

void write_grams(const Grams* g, GramPart* p, char* postings) {
  std::fill(p->last.begin(), p->last.end(), 0);
  for (uint32_t i = p->lo; i < p->hi; i++) {
    std::string_view name = g->names->name(i);
    const unsigned char* s = (const unsigned char*)name.data();
    for (size_t j = 0; j + 3 <= name.size(); j++) {
      uint32_t b = names_bucket(s + j, g->bits);
      if (p->last[b] == i + 1) continue;
      p->last[b] = i + 1;
      char* to = postings + p->first[b];
      p->first[b] = (uint32_t)(put_varint(to, i - p->bytes[b]) - postings);
      p->bytes[b] = i + 1;
    }
  }
}

uint32_t bucket_bits_for(size_t names) {
  uint32_t bits = 1;
  while (((size_t)1 << bits) < names) bits++;
  bits++;
  return bits < NAMES_BUCKET_BITS_MIN ? NAMES_BUCKET_BITS_MIN : bits > NAMES_BUCKET_BITS_MAX ? NAMES_BUCKET_BITS_MAX : bits;
}

// Zeroes from `end` up to `next`: the padding before the next part.
void pad(char* image, uint64_t end, uint64_t next) { memset(image + end, 0, next - end); }

void put_offset(char* to, uint32_t width, uint64_t v) {
  if (width == 4) {
    uint32_t v32 = (uint32_t)v;
    memcpy(to, &v32, 4);
  } else {
    memcpy(to, &v, 8);
  }
}

}  // namespace

bool NamesSpellings::first(uint32_t i, uint32_t mask) {
  if (mask == NAMES_SPELLING_UNTOLD) return true;
  if (first_[i] == NAMES_SPELLING_UNTOLD) {
    first_[i] = mask;
    return true;
  }
  return first_[i] != mask && others_.insert((uint64_t)i << 32 | mask).second;
}

NamesBuilt names_emit(const NamesList& all, uint64_t text_len, const NamesPutOffsets& put_offsets, NamesImage* out) {
  const std::vector<uint32_t>& counts = all.counts;
  uint64_t lines = 0;
  for (uint32_t n : counts) lines += n;
  size_t names = all.starts.size();
  if (lines > UINT32_MAX || counts.size() != names) return NAMES_BUILD_FAILED;

  Grams g;
  g.names = &all;
  g.counts = &counts;
  g.bits = bucket_bits_for(names);
  int shares = usable_parts(names, NAMES_PER_PART_MIN);
  g.parts.resize((size_t)shares);
  for (int k = 0; k < shares; k++) {
    g.parts[k].lo = (uint32_t)(names / shares * k);
    g.parts[k].hi = k + 1 < shares ? (uint32_t)(names / shares * (k + 1)) : (uint32_t)names;
  }
  run_parts(shares, [&g](int k) { count_grams(&g, &g.parts[(size_t)k]); });
  for (const GramPart& p : g.parts)
    if (!p.ok) return NAMES_BUILD_FAILED;
  std::vector<uint32_t> bucket_at;
  if (!join_grams(&g, &bucket_at)) return NAMES_BUILD_FAILED;
  // The shares' short keys joined, by key.
  std::vector<std::pair<uint32_t, uint64_t>> keyed;
  std::vector<std::pair<uint32_t, uint32_t>> exact;
  for (const GramPart& p : g.parts) {
    keyed.insert(keyed.end(), p.shorts.begin(), p.shorts.end());
    exact.insert(exact.end(), p.exact.begin(), p.exact.end());
  }
  std::sort(keyed.begin(), keyed.end());
  std::sort(exact.begin(), exact.end());
  std::vector<NamesShort> shorts;
  size_t e = 0;
  for (size_t k = 0; k < keyed.size();) {
    uint32_t key = keyed[k].first;
    uint64_t n = 0;
    for (; k < keyed.size() && keyed[k].first == key; k++) n += keyed[k].second;
    while (e < exact.size() && exact[e].first < key) e++;
    uint32_t equal = e < exact.size() && exact[e].first == key ? exact[e].second : 0;
    shorts.push_back(NamesShort{key, (uint32_t)n, equal});
  }

  NamesHeader h;
  memset(&h, 0, sizeof h);
  memcpy(h.magic, names_magic(), sizeof h.magic);
  h.version = NAMES_VERSION;
  h.offset_width = names_offset_width(text_len);
  h.text_len = text_len;
  h.name_count = names;
  h.names_bytes = all.text.size();
  h.line_count = lines;
  h.short_count = shorts.size();
  h.bucket_bits = g.bits;
  h.posting_bytes = bucket_at.back();
  h.in_order = all.in_order ? 1 : 0;
  NamesLayout l = names_layout(h);
  // The one allocation the size of the whole file may fail softly: a
  // detached rebuild then marks the index as one it cannot help, rather
  // than ending in the new-handler and being tried again on every lookup.
  std::unique_ptr<char[]> image(new (std::nothrow) char[l.file_len]);
  if (!image) return NAMES_BUILD_FAILED;
  char* m = image.get();
  memcpy(m, &h, sizeof h);
  if (h.names_bytes) memcpy(m + l.names_at, all.text.data(), h.names_bytes);
  pad(m, l.names_at + h.names_bytes, l.starts_at);
  if (names) memcpy(m + l.starts_at, all.starts.data(), 4 * names);
  uint32_t names_end = (uint32_t)h.names_bytes;
  memcpy(m + l.starts_at + 4 * names, &names_end, 4);
  pad(m, l.starts_at + 4 * (names + 1), l.firsts_at);
  std::vector<uint32_t> firsts;
  firsts.reserve(names + 1);
  uint32_t sum = 0;
  for (size_t i = 0; i < names; i++) firsts.push_back(sum), sum += counts[i];
  firsts.push_back(sum);
  memcpy(m + l.firsts_at, firsts.data(), 4 * (names + 1));
  pad(m, l.firsts_at + 4 * (names + 1), l.offsets_at);
  uint32_t w = h.offset_width;
  memset(m + l.spells_at, 0, l.shorts_at - l.spells_at);
  put_offsets(m + l.offsets_at, w, firsts.data(), (unsigned char*)m + l.spells_at);
  pad(m, l.offsets_at + w * lines, l.spells_at);
  if (!shorts.empty()) memcpy(m + l.shorts_at, shorts.data(), sizeof(NamesShort) * shorts.size());
  pad(m, l.shorts_at + sizeof(NamesShort) * shorts.size(), l.buckets_at);
  memcpy(m + l.buckets_at, bucket_at.data(), 4 * bucket_at.size());
  pad(m, l.buckets_at + 4 * bucket_at.size(), l.postings_at);
  char* postings = m + l.postings_at;
  run_parts(shares, [&g, postings](int k) { write_grams(&g, &g.parts[(size_t)k], postings); });
  pad(m, l.postings_at + h.posting_bytes, l.sums_at);
  char* sums = m + l.sums_at;
  uint64_t body = l.sums_at - sizeof h;
  int sum_parts = usable_parts(body, PART_BYTES_MIN);
  run_parts(sum_parts, [&](int k) {
    for (uint64_t b = (uint64_t)k; b < l.blocks; b += (uint64_t)sum_parts) {
      uint64_t from = sizeof h + (b << NAMES_BLOCK_SHIFT);
      uint64_t len = std::min<uint64_t>(NAMES_BLOCK, l.sums_at - from);
      uint64_t s = names_checksum(m + from, len, b);
      memcpy(sums + 8 * b, &s, 8);
    }
  });
  out->data = std::move(image);
  out->len = l.file_len;
  return NAMES_BUILT;
}

NamesBuilt names_build(const std::vector<NamesPiece>& pieces, uint64_t text_len, NamesImage* out, size_t names_max,
                       bool from_map) {
  std::vector<Part> parts;
  NameSet set;
  NamesList all;
  NamesBuilt collected = collect(pieces, names_max, from_map, &parts, &set, &all.counts, &all.in_order);
  if (collected != NAMES_BUILT) return collected;
  all.text.swap(set.text);
  all.starts.swap(set.starts);
  set = NameSet();
  size_t names = all.starts.size();
  std::vector<uint32_t> next;
  // Lines grouped by name, each group in file order: a counting sort.
  auto put = [&parts, &next, names](char* to, uint32_t w, const uint32_t* firsts, unsigned char* spells) {
    next.assign(firsts, firsts + names);
    NamesSpellings seen(names);
    for (const Part& p : parts)
      for (size_t k = 0; k < p.line_name.size(); k++) {
        uint32_t g = p.to_global[p.line_name[k]];
        uint32_t slot = next[g]++;
        put_offset(to + (size_t)slot * w, w, p.line_at[k]);
        if (seen.first(g, p.line_spell[k])) names_spell_set(spells, slot);
      }
  };
  return names_emit(all, text_len, put, out);
}

NamesBuilt names_build_whole(const char* data, size_t len, NamesImage* out, size_t names_max, bool from_map) {
  size_t text_len = len > 0 && data[len - 1] == CTRL_Z ? len - 1 : len;
  std::vector<NamesPiece> pieces;
  if (text_len) pieces.push_back(NamesPiece{data, text_len, 0});
  return names_build(pieces, text_len, out, names_max, from_map);
}

void names_image_stamp(NamesImage* image, const struct stat& st) {
  NamesHeader h;
  memcpy(&h, image->data.get(), sizeof h);
  h.dev = (uint64_t)st.st_dev;
  h.ino = (uint64_t)st.st_ino;
  h.size = (uint64_t)st.st_size;
  h.mtime_sec = st.st_mtim.tv_sec, h.mtime_nsec = st.st_mtim.tv_nsec;
  h.ctime_sec = st.st_ctim.tv_sec, h.ctime_nsec = st.st_ctim.tv_nsec;
  NamesLayout l = names_layout(h);
  h.head_sum = names_head_sum(h, image->data.get() + l.sums_at, 8 * l.blocks);
  memcpy(image->data.get(), &h, sizeof h);
}
