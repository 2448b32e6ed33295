#pragma once

#include <map>
#include <memory>
#include <string>

class KProductConfigFallback;

// The product configuration of one program directory: answers keys of the form section "/" key
// name from "cfgs" "oem.ini" (protected entries, then plain ones) and "cfgs" "product.dat"
// (protected entries only), decoding protected values under configCipherKey, and falls back to
// KProductConfigFallback. Every answer, an empty one too, is kept for the life of the object;
// one thread at a time.
class KProductConfig
{
public:
    // Forms the paths of the two files under directory (taken as it is) and creates the
    // fallback over the same directory, which reads the version resource of "auth.dll".
    explicit KProductConfig(const std::u16string &directory);

    // Releases the paths, the cache and the fallback.
    ~KProductConfig();

    KProductConfig(const KProductConfig &) = delete;
    KProductConfig &operator=(const KProductConfig &) = delete;

    // The answer to key: the first non-empty entry of the files, else the fallback's answer;
    // empty when no source has one or key holds no "/". The section is the text before the
    // first "/", the key name all text after it. Asked again, the key gets the same answer.
    std::u16string value(const std::u16string &key);

    // True when value(key) is "true" in any mix of letter case.
    bool isTrue(const std::u16string &key);

private:
    // Reads name of section: protected in "oem.ini", plain in "oem.ini", protected in
    // "product.dat", stopping at the first non-empty text, which is left in rawValue. True when
    // that text was read under the protected name (also when every read came back empty).
    bool readEntry(const std::u16string &section, const std::u16string &name,
                   std::u16string &rawValue) const;

    std::u16string m_productDatPath;
    std::u16string m_oemIniPath;
    std::map<std::u16string, std::u16string> m_cache; // full key as asked to answer
    std::unique_ptr<KProductConfigFallback> m_fallback;
};
