#pragma once
// Large buffers that are filled once from start to end (a decoded image, a
// file read whole) fault in one 4 KiB page at a time; asking the kernel for
// 2 MiB pages instead cuts that cost to a few hundred faults per image.

#include <cstddef>

namespace murolux {

// Advises huge pages for the whole 2 MiB pages inside [p, p + n), before
// they are first touched; does nothing for small buffers.
void IEAdviseHugePages(void* p, size_t n);

}  // namespace murolux
