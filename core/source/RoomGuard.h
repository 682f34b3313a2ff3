#pragma once
// The source writer writes its lines straight into a string it has sized by its own estimate of
// the room they take. Where the build has AddressSanitizer, the characters past that room are
// poisoned until the next estimate, so that a line longer than its estimate is reported where it
// is written, even where the string happens to have room to spare. Nothing in other builds.

#include <algorithm>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KELVANE_ROOM_GUARD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVANE_ROOM_GUARD 1
#endif
#endif

#ifdef KELVANE_ROOM_GUARD
#include <sanitizer/asan_interface.h>
#endif

struct RoomGuard {
#ifdef KELVANE_ROOM_GUARD
    // Lines are written in order, so the first characters past the room are enough to catch one.
    static constexpr std::size_t Poisoned = 4096;
    char *from = nullptr;
    std::size_t size = 0;

    // Everything may be written again: before the string is resized or handed back.
    void Open()
    {
        if (size != 0)
            ASAN_UNPOISON_MEMORY_REGION(from, size);
        size = 0;
    }
    // Nothing from `limit` up to `end` (the string's size) may be written.
    void Close(char *limit, char *end)
    {
        Open();
        from = limit;
        size = std::min<std::size_t>(Poisoned, end > limit ? static_cast<std::size_t>(end - limit) : 0);
        if (size != 0)
            ASAN_POISON_MEMORY_REGION(from, size);
    }
#else
    void Open() {}
    void Close(char *, char *) {}
#endif
};
