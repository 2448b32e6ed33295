#include "platform/settingsfiles.h"

namespace platform::native {

bool settingsFilesReadable(const std::u16string &, const std::u16string &, SettingsScope)
{
    return true;
}

} // namespace platform::native
