#pragma once

#include "../photoplugin_export.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>

namespace skin {

// The skin library's application object: Qt's application that is also a native event filter.
class PHOTOPLUGIN_EXPORT KSApplication : public QApplication, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Builds the application over the process's arguments, as QApplication does; argc and argv
    // must outlive the object.
    KSApplication(int &argc, char **argv);
    ~KSApplication() override;

    // Lets every native event through (returns false); the filter is not installed here.
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // The native-event-filter flag set, 0x105 (bits 0, 2 and 8). The framework build the skin
    // library is made for asks its filters for such flags; stock Qt 5 has no such query and
    // never calls this, so here it is a virtual of this class that answers the same value.
    virtual uint nativeEventFilterFlags() const;
};

} // namespace skin
