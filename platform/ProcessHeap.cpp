#include "ProcessHeap.h"

// Any C library header tells whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// Below a 500 x 333 page image in 32-bit colour, above most of what a frame allocates.
constexpr int kLargeBlockBytes = 512 * 1024;
} // namespace

void ProcessHeap::returnLargeBlocks()
{
#if defined(__GLIBC__)
    // A fixed threshold also stops glibc from raising it each time a large block is freed.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}
