#pragma once

#include <QVariant>

class KPhotoPluginRunner;

// The meta type "KPhotoPluginRunner*", a pointer to a QObject subclass, so that a host that
// does not know the class can take a QObject pointer out of the variant. It is registered on
// first use; its id is kept until withdrawRunnerPointerType().
int runnerPointerType();

// A variant of the type "KPhotoPluginRunner*" holding runner.
QVariant runnerVariant(KPhotoPluginRunner *runner);

// Withdraws the type's name when the module unloads. The functions the registry keeps for the
// type live in this module; without this, a later load of the module would find the old entry
// and Qt would call into the unloaded code. The next load registers the type afresh.
void withdrawRunnerPointerType();
