#pragma once

class KPhotoPluginRunner;

// Publishes runner on the application object, when one exists, as the dynamic property
// "photoPluginRunner": a variant of the meta type "KPhotoPluginRunner*", a pointer to a QObject
// subclass, so that a host that does not know the class can take a QObject pointer out of it.
// The type is registered once per process by the meta-type library (see kmodulemetatype.h).
//
// When another copy of the module (loaded from another path) published its runner, the property
// stays as it is; this runner takes over when the other one is destroyed.
void publishRunner(KPhotoPluginRunner *runner);

// Removes the property when it names runner, and hands the type's meta-object back when it is
// this copy's. Called while runner is destroyed, before its QObject base announces the
// destruction to the copies waiting to take over.
void withdrawRunner(KPhotoPluginRunner *runner);
