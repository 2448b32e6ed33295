/*
 * Member-wise copying of a loader value, written out by hand: a new member must be added to both
 * the constructor's list and the assignment.
 */
#include "skin/kskinresourceloader.h"

namespace skin {

KSkinResourceLoader::KSkinResourceLoader(const KSkinResourceLoader &other)
    : hash1(other.hash1), hash2(other.hash2), hash3(other.hash3), hash4(other.hash4),
      string1(other.string1), number(other.number), stringVector(other.stringVector),
      string2(other.string2)
{}

KSkinResourceLoader &KSkinResourceLoader::operator=(const KSkinResourceLoader &other)
{
    // Assigning a loader to itself needs no check, since Qt's containers and strings accept
    // themselves.
    hash1 = other.hash1;
    hash2 = other.hash2;
    hash3 = other.hash3;
    hash4 = other.hash4;
    string1 = other.string1;
    number = other.number;
    stringVector = other.stringVector;
    string2 = other.string2;
    return *this;
}

} // namespace skin
