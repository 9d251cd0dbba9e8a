#include "sys/out_of_memory.h"

#include <stddef.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define VORLIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLIX_ASAN 1
#endif
#endif

TEST(OutOfMemoryTest, AFailedAllocationSaysSoAndEndsWithStatus1) {
#ifdef VORLIX_ASAN
  GTEST_SKIP() << "AddressSanitizer's allocator reports a huge allocation itself";
#else
  EXPECT_EXIT(
      {
        out_of_memory_handler_install();
        // More than any machine has; volatile, so the size is not known early.
        volatile size_t n = (size_t)1 << 60;
        std::vector<char> v;
        v.reserve(n);
        _exit(0);
      },
      ::testing::ExitedWithCode(1), "^vorlix: out of memory\n$");
#endif
}

}  // namespace
