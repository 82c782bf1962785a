#pragma once
// Allocation failures are fatal: "分配 %d 字节内存失败!" through
// raiseFatalError, with the size of the request that failed. In the program
// its own operator new (gui/allocation_failure.h) reports every request
// that fails; withAllocationCheck names the size where a caller knows it
// and the library's operator new is in place (the logic's tests).

#include "runtime/fatal_error.h"

#include <cstddef>
#include <new>

namespace kw {

[[noreturn]] void raiseAllocationFailure(std::size_t requestedBytes);

// Runs an allocating step whose size the caller knows, so that a failure
// reports that size.
template <typename Allocate>
auto withAllocationCheck(std::size_t requestedBytes, Allocate&& allocate) -> decltype(allocate())
{
    try {
        return allocate();
    } catch (const std::bad_alloc&) {
        raiseAllocationFailure(requestedBytes);
    }
}

} // namespace kw
