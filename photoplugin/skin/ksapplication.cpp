/*
 * Builds the application on QApplication and answers the native event filter calls with fixed
 * values, keeping no state of its own.
 */
#include "skin/ksapplication.h"

namespace skin {

namespace {

constexpr uint kNativeEventFilterFlags = 0x105;

} // namespace

KSApplication::KSApplication(int &argc, char **argv) : QApplication(argc, argv) {}

KSApplication::~KSApplication() = default;

bool KSApplication::nativeEventFilter(const QByteArray &, void *, long *)
{
    // False tells Qt to go on handling the event.
    return false;
}

uint KSApplication::nativeEventFilterFlags() const
{
    return kNativeEventFilterFlags;
}

} // namespace skin
