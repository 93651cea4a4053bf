#pragma once

#include <string_view>

#include "platform/files/record_file.h"
#include "shell/bounded_array.h"

// Reads a list file of the extras (a count, then that many titles) in full before anything
// uses it, so that a bad file leaves the titles as they were. Throws a GameError naming the
// file and the fault: missing, a count outside 0 .. capacity, too few titles.
template <long Last>
std::int16_t readTitleList(const platform::GameFolder& folder, std::string_view name,
                           BoundedArray<std::string, 1, Last>& titles)
{
    platform::RecordReader file(folder, name);
    const auto count = static_cast<std::int16_t>(file.readNumber(0, Last));
    BoundedArray<std::string, 1, Last> read;
    for (long i = 1; i <= count; ++i)
        read[i] = file.readText();
    titles = read;
    return count;
}
