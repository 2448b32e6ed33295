#include "install/kproductconfig.h"

#include "install/kproductconfigfallback.h"
#include "install/productconfigfiles.h"
#include "install/protectedvalue.h"
#include "platform/textcodec.h"

namespace {

// UTF-16 to UTF-8 as the platform converts with code page 65001; empty when that fails.
std::string toUtf8(const std::u16string &text)
{
    return platform::native::toUtf8(text);
}

// UTF-8 to UTF-16 as the platform converts with code page 65001; empty when that fails.
std::u16string fromUtf8(const std::string &text)
{
    return platform::native::fromUtf8(text);
}

// The name under which a protected entry of name is stored: its protected form, as UTF-16.
std::u16string protectedName(const std::u16string &name)
{
    return fromUtf8(encodeProtectedValue(toUtf8(name)));
}

// Compares as _wcsicmp does in the C locale: ASCII letters without regard to case, every other
// unit only with itself (no other character folds to an ASCII letter there either).
bool equalsIgnoringCase(const std::u16string &text, const std::u16string &other)
{
    if (text.size() != other.size())
        return false;
    const auto fold = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (fold(text[i]) != fold(other[i]))
            return false;
    }
    return true;
}

} // namespace

KProductConfig::KProductConfig(const std::u16string &directory)
    : m_productDatPath(productDatPath(directory)), m_oemIniPath(oemIniPath(directory)),
      m_fallback(std::make_unique<KProductConfigFallback>(directory))
{}

KProductConfig::~KProductConfig() = default;

std::u16string KProductConfig::value(const std::u16string &key)
{
    return cachedConfigValue(m_cache, key, [this](const std::u16string &asked) {
        std::u16string answer;
        std::u16string section;
        std::u16string name;
        if (splitConfigKey(asked, section, name)) {
            std::u16string raw;
            const bool isProtected = readEntry(section, name, raw);
            if (!raw.empty())
                answer = isProtected ? fromUtf8(decodeProtectedValue(toUtf8(raw))) : raw;
        }
        return answer.empty() ? m_fallback->value(asked) : answer;
    });
}

bool KProductConfig::isTrue(const std::u16string &key)
{
    return equalsIgnoringCase(value(key), u"true");
}

bool KProductConfig::readEntry(const std::u16string &section, const std::u16string &name,
                               std::u16string &rawValue) const
{
    const std::u16string hiddenName = protectedName(name);
    rawValue = readConfigString(m_oemIniPath, section, hiddenName);
    if (!rawValue.empty())
        return true;
    rawValue = readConfigString(m_oemIniPath, section, name);
    if (!rawValue.empty())
        return false;
    rawValue = readConfigString(m_productDatPath, section, hiddenName);
    return true;
}
