/*
 * Maps real files in a scratch directory and reads them under the guard. Each thread has its own
 * file, map and result slot, filled in before it starts and looked at only after join, so the
 * threads need no lock.
 */
#include "sys/mapped_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

struct Reading {
  MappedFile map;
  int fd;
  int cut;  // cut the file short before reading its last byte
  unsigned sum;
};

void read_to_the_end(void* ctx) {
  Reading* r = (Reading*)ctx;
  // With the file cut to nothing, the very first read below faults.
  if (r->cut) (void)!ftruncate(r->fd, 0);
  // One read in each 4096 bytes touches every page; the map must not be empty, as the last byte is
  // read too.
  for (size_t i = 0; i < r->map.len; i += 4096) r->sum += (unsigned char)r->map.data[i];
  r->sum += (unsigned char)r->map.data[r->map.len - 1];
}

// A file cut short while mapped ends the reading, not the process; in
// several threads at once, each guard catches its own fault.
TEST(MappedFile, AFileCutShortWhileMappedEndsOnlyTheReading) {
  ScratchDir dir("map");
  ASSERT_NE("", dir.path);
  for (int cut : {0, 1}) {
    const int threads = 4;
    // The maps are owned out here because the jump out of a guarded function runs no destructors.
    Reading r[threads];
    int whole[threads];
    for (int t = 0; t < threads; t++) {
      std::string path = dir.path + "/f" + std::to_string(t);
      r[t].fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
      ASSERT_LE(0, r[t].fd);
      std::string bytes(1 << 20, 'a');
      ASSERT_EQ((ssize_t)bytes.size(), write(r[t].fd, bytes.data(), bytes.size()));
      SysError err = {0, NULL};
      ASSERT_EQ(1, map_file(r[t].fd, bytes.size(), &r[t].map, &err));
      r[t].cut = cut;
      r[t].sum = 0;
    }
    std::thread run[threads];
    for (int t = 0; t < threads; t++)
      run[t] = std::thread([&, t] { whole[t] = run_map_guarded(read_to_the_end, &r[t]); });
    for (int t = 0; t < threads; t++) {
      run[t].join();
      EXPECT_EQ(!cut, whole[t]) << "cut " << cut;
      r[t].map.reset();
      close(r[t].fd);
    }
  }
}

TEST(MappedFile, AnEmptyFileMapsToNothing) {
  MappedFile m;
  SysError err = {0, NULL};
  // The descriptor -1 shows that a zero length returns before fd is used.
  EXPECT_EQ(1, map_file(-1, 0, &m, &err));
  EXPECT_EQ(NULL, m.data);
}

}  // namespace
