#pragma once

#include <map>
#include <string>

// The files of a program directory that the product configuration reads, and how it reads them.
// Paths join the directory text unchanged, the platform's separator and the relative path, so a
// directory that ends in a separator gives a doubled one, which still names the same file.

// directory + separator + "cfgs" + separator + "oem.ini".
std::u16string oemIniPath(const std::u16string &directory);

// directory + separator + "cfgs" + separator + "product.dat".
std::u16string productDatPath(const std::u16string &directory);

// directory + separator + "auth.dll".
std::u16string authDllPath(const std::u16string &directory);

// The value of key in section of the INI file at path, read by the platform's profile function
// into a buffer of 2048 units: a longer value comes back cut to 2047; empty when the file, the
// section or the key is missing.
std::u16string readConfigString(const std::u16string &path, const std::u16string &section,
                                const std::u16string &key);

// A key "section/name" split at its first "/"; false when it holds none.
bool splitConfigKey(const std::u16string &key, std::u16string &section, std::u16string &name);

// The answer kept in cache for key, or else answer(key), kept there from now on (empty answers
// too).
template <typename Answer>
std::u16string cachedConfigValue(std::map<std::u16string, std::u16string> &cache,
                                 const std::u16string &key, Answer answer)
{
    const auto cached = cache.find(key);
    if (cached != cache.end())
        return cached->second;
    return cache.emplace(key, answer(key)).first->second;
}
