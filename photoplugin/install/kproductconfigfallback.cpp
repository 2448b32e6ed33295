#include "install/kproductconfigfallback.h"

#include "install/kfileversioninfo.h"
#include "install/productconfigfiles.h"

KProductConfigFallback::KProductConfigFallback(const std::u16string &directory)
    : m_versionInfo(std::make_unique<KFileVersionInfo>(authDllPath(directory))),
      m_oemIniPath(oemIniPath(directory))
{}

KProductConfigFallback::~KProductConfigFallback() = default;

std::u16string KProductConfigFallback::value(const std::u16string &key)
{
    const auto cached = m_cache.find(key);
    if (cached != m_cache.end())
        return cached->second;

    std::u16string answer;
    const std::size_t slash = key.find(u'/');
    if (slash != std::u16string::npos) {
        const std::u16string section = key.substr(0, slash);
        const std::u16string name = key.substr(slash + 1);
        answer = readConfigString(m_oemIniPath, section, name);
        if (answer.empty()) {
            // Version sub-block paths always use "\", whatever the file-system separator.
            std::u16string text;
            if (m_versionInfo->queryString(u"\\" + section + u"\\" + name, text))
                answer = std::move(text);
        }
    }
    m_cache.emplace(key, answer);
    return answer;
}
