#pragma once
// The program's own operator new: a request that cannot be had ends the
// program with "分配 N 字节内存失败!", N being the size of that request. A
// reserve of memory held from the start is given back first, so that the
// error box can still be shown when memory has truly run out.
//
// The operators replace the library's for the whole program; only the
// program (and the test driver that stands for it) links them.

#include <cstddef>

namespace kw {

// How much address space is held back for the error box: the box itself,
// and the stacks of the threads that the toolkit starts to paint it. The
// pages are never touched, so they cost no memory until they are given back.
inline constexpr std::size_t AllocationFailureReserve = std::size_t{32} * 1024 * 1024;

} // namespace kw
