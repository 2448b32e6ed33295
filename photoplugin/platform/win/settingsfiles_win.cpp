/*
 * Does nothing here: construction ignores its argument and destruction has no work.
 */
#include "platform/settingsfiles.h"

namespace platform::native {

SettingsFileCopy::SettingsFileCopy(const std::string &) {}

SettingsFileCopy::~SettingsFileCopy() = default;

} // namespace platform::native
