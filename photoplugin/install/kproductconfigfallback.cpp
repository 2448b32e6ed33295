/*
 * Answers configuration keys from a plain ini entry first and, when that is empty, from a version
 * string, caching whatever results. The version resource is read at construction, so later changes
 * to that file go unseen.
 */
#include "install/kproductconfigfallback.h"

#include "install/kfileversioninfo.h"
#include "install/productconfigfiles.h"

KProductConfigFallback::KProductConfigFallback(const std::u16string &directory)
    : m_versionInfo(std::make_unique<KFileVersionInfo>(authDllPath(directory))),
      m_oemIniPath(oemIniPath(directory))
{}

// Defined here because destroying the unique_ptr needs the complete KFileVersionInfo, which the
// header only forward-declares.
KProductConfigFallback::~KProductConfigFallback() = default;

std::u16string KProductConfigFallback::value(const std::u16string &key)
{
    return cachedConfigValue(m_cache, key, [this](const std::u16string &asked) {
        std::u16string section;
        std::u16string name;
        if (!splitConfigKey(asked, section, name))
            return std::u16string();
        std::u16string answer = readConfigString(m_oemIniPath, section, name);
        if (answer.empty()) {
            // Version sub-block paths always use "\", whatever the file-system separator.
            std::u16string text;
            if (m_versionInfo->queryString(u"\\" + section + u"\\" + name, text))
                answer = std::move(text);
        }
        return answer;
    });
}
