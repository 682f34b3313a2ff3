// The bytes held in allocations, and the most held at once. Under libFuzzer, whose own allocations must
// stay its own, through the sanitizer's hooks on every allocation; in the replay programs,
// through this program's operator new and delete, each block with its size in front of it.
#include "CountedMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef KELVANE_LIBFUZZER
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<long long> held{0};
std::atomic<long long> peak{0};

void Count(long long bytes)
{
    const long long now = held.fetch_add(bytes) + bytes;
    long long before = peak.load();
    while (now > before && !peak.compare_exchange_weak(before, now)) {
    }
}

} // namespace

long long HeldMemoryBytes()
{
    return held.load();
}

long long PeakMemoryBytes()
{
    return peak.load();
}

void ResetPeakMemory()
{
    peak.store(held.load());
}

#ifdef KELVANE_LIBFUZZER

namespace {

void MallocHook(const volatile void *, std::size_t size)
{
    Count(static_cast<long long>(size));
}

void FreeHook(const volatile void *pointer)
{
    if (pointer != nullptr)
        Count(-static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void *>(pointer))));
}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);

} // namespace

#else

namespace {
constexpr std::size_t Front = alignof(std::max_align_t);
} // namespace

// The library's temporary buffers (std::stable_sort's) come from the nothrow form and go back
// through the plain delete, so it must put the size in front too.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    void *block = std::malloc(size + Front);
    if (block == nullptr)
        return nullptr;
    *static_cast<std::size_t *>(block) = size;
    Count(static_cast<long long>(size));
    return static_cast<char *>(block) + Front;
}

void *operator new(std::size_t size)
{
    void *block = operator new(size, std::nothrow);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void *pointer) noexcept
{
    if (pointer == nullptr)
        return;
    void *block = static_cast<char *>(pointer) - Front;
    Count(-static_cast<long long>(*static_cast<std::size_t *>(block)));
    std::free(block);
}

void operator delete[](void *pointer) noexcept
{
    operator delete(pointer);
}

void operator delete(void *pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

void operator delete[](void *pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    operator delete(pointer);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    operator delete(pointer);
}

#endif
