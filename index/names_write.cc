/*
 * Puts a built names image beside its index, or leaves no names file there at all. The index's
 * status is taken first and checked against what the image was built from; the image is then
 * stamped with that status, written to a temporary file and renamed over the old names file.
 */
#include "index/names_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include "index/names_file.h"
#include "sys/file_io.h"
#include "sys/open_file.h"
#include "sys/path_walk.h"
#include "sys/temp_files.h"

// The ctime counts too: a rewrite that puts the size and mtime back still moves it.
static bool same_file_state(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool names_file_store(const char* target, uint64_t index_size, NamesImage* image, const struct stat* built_from) {
  std::string names = names_file_path(target);
  const char* path = names.c_str();
  remove_left_temps(path);
  struct stat st;
  if (!open_file(target, FILE_READ_HERE, &st, NULL).valid()) return remove_here(path, NULL), false;
  bool ok = image->data && (uint64_t)st.st_size == index_size && (!built_from || same_file_state(st, *built_from));
  PathParent at;
  std::string temp;
  InFlightFile flight;
  UniqueFd fd;
  if (ok && reach_parent(path, MakeDirs::kNo, &at, NULL)) {
    // In the target's own directory, as a rename cannot cross file systems.
    temp = "." + at.name + ".XXXXXX";
    fd = open_new_temp_at(at.dir, &temp, &flight, NULL);
  }
  if (fd.valid()) {
    names_image_stamp(image, st);
    // The cache needs no fsync: one cut short by a crash fails its sums.
    ok = fchmod(fd.get(), st.st_mode & 0666) == 0 && write_all(fd.get(), image->data.get(), image->len, NULL);
    // Checked before the rename: a close error is a write that did not finish.
    if (fd.close() != 0) ok = false;
    flight.end();
    if (!ok || renameat(at.dir.get(), temp.c_str(), at.dir.get(), at.name.c_str()) != 0)
      ok = false, (void)unlinkat(at.dir.get(), temp.c_str(), 0);
  } else {
    ok = false;
  }
  if (!ok) remove_here(path, NULL);
  return ok;
}

bool names_file_write(const char* target, const char* data, size_t len) {
  NamesImage image;
  // A failed build goes on as an empty image: the store finds no data in it and removes an older
  // names file.
  if (names_build_whole(data, len, &image) != NAMES_BUILT) image = NamesImage();
  return names_file_store(target, len, &image);
}
