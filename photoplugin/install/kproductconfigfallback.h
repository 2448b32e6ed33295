#pragma once

#include <map>
#include <memory>
#include <string>

class KFileVersionInfo;

// The second source of the product configuration of one program directory: plain entries of
// "cfgs" "oem.ini", then the version-information strings of "auth.dll". Every answer is kept
// for the life of the object.
class KProductConfigFallback
{
public:
    // Reads the version resource of directory's "auth.dll" and forms the path of its "oem.ini".
    explicit KProductConfigFallback(const std::u16string &directory);

    // Releases the version information, the path and the cache.
    ~KProductConfigFallback();

    KProductConfigFallback(const KProductConfigFallback &) = delete;
    KProductConfigFallback &operator=(const KProductConfigFallback &) = delete;

    // The answer to key ("section/name"): the plain entry name of section in "oem.ini", else
    // the version string at "\section\name" of "auth.dll"; empty when neither has one or the
    // key holds no "/". The first answer for a key is the answer for good.
    std::u16string value(const std::u16string &key);

private:
    std::unique_ptr<KFileVersionInfo> m_versionInfo;
    std::u16string m_oemIniPath;
    std::map<std::u16string, std::u16string> m_cache; // full key to answer, empty ones too
};
