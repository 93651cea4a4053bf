#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/errors.h"

// A fixed array addressed by the game's own index range First..Last, both ends included
// (endingFlags(1..4), cgSeen(1..999), choiceLines(0..1)). Any index outside that range
// raises a ValueError instead of touching memory outside the array, so a bad number from a
// script or a record file ends in the error report, never in a stray write.
template <typename T, long First, long Last>
class BoundedArray {
    static_assert(First <= Last);

public:
    static constexpr long first = First;
    static constexpr long last = Last;

    T& operator[](long index) { return items[offset(index)]; }
    const T& operator[](long index) const { return items[offset(index)]; }

    static constexpr bool contains(long index) { return index >= First && index <= Last; }
    static constexpr std::size_t size() { return Last - First + 1; }

    void fill(const T& value) { items.fill(value); }

private:
    static std::size_t offset(long index)
    {
        if (!contains(index)) {
            throw platform::ValueError("Subscript out of range: " + std::to_string(index) +
                                       " is outside " + std::to_string(First) + ".." +
                                       std::to_string(Last));
        }
        return static_cast<std::size_t>(index - First);
    }

    std::array<T, Last - First + 1> items{};
};
