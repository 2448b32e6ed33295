/*
 * Hands the parent to QObject, which then owns the option object.
 */
#include "skin/kskinoption.h"

namespace skin {

KSkinOption::KSkinOption(QObject *parent) : QObject(parent) {}

KSkinOption::~KSkinOption() = default;

} // namespace skin
