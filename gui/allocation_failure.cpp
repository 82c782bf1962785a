#include "gui/allocation_failure.h"

#include "runtime/memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kw {

namespace {

// Taken before main runs, never touched, given back once.
std::atomic<void*> reserve{std::malloc(AllocationFailureReserve)};
std::atomic<bool> failing{false};

[[noreturn]] void failedToAllocate(std::size_t size)
{
    // A failure while the first one is being reported (the box needs memory
    // too) can only end the program at once.
    if (failing.exchange(true))
        std::_Exit(-1);
    std::free(reserve.exchange(nullptr));
    raiseAllocationFailure(size);
}

void* allocate(std::size_t size)
{
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    failedToAllocate(size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded != 0 ? rounded : align))
        return memory;
    failedToAllocate(size);
}

} // namespace

} // namespace kw

void* operator new(std::size_t size)
{
    return kw::allocate(size);
}

void* operator new[](std::size_t size)
{
    return kw::allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return kw::allocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return kw::allocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

// The nothrow forms keep their promise: they give nullptr, and the caller
// deals with it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
