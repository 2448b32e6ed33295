#pragma once

#include <string>
#include <vector>

// A damaged copy of a PE image and what the system's own reader makes of it.
struct CorruptCopy
{
    std::string name;
    std::vector<unsigned char> bytes;
    // True when the system's version library is known to reject the copy too, written to a file
    // whose name ends in ".dll" (its answers depend on the name). The others make
    // it accept a broken tree or data it did not check (it then reads zero-filled or unmapped
    // memory), or its answer depends on where the file's last page ends.
    bool systemRejects;
};

// Copies of image, a PE image with a well-formed version resource, each damaged in one place on
// the way to the resource or in the resource itself: truncated, offsets and sizes out of range,
// directories that point back into themselves, a broken version tree. Every copy must count
// as having no version resource. Empty when image itself has none.
std::vector<CorruptCopy> corruptCopies(const std::vector<unsigned char> &image);
