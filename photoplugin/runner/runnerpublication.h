#pragma once

class KPhotoPluginRunner;

// Publishes runner on the application object, when one exists, as the dynamic property
// "photoPluginRunner": a variant of the meta type "KPhotoPluginRunner*", a pointer to a QObject
// subclass, so that a host that does not know the class can take a QObject pointer out of it.
// The module registers the type itself on first use and withdraws it with its runner.
//
// When another copy of the module (loaded from another path) registered the type and published
// its runner under it, the property stays as it is: the variant's functions belong to the copy
// whose runner it names, and a variant of this runner under that copy's type would outlive
// the copy. This runner takes over when the other one is destroyed, after its copy withdrew the
// type.
void publishRunner(KPhotoPluginRunner *runner);

// Removes the property when it names runner, and withdraws the type when this module
// registered it and nothing published uses it any more. Called while runner is destroyed,
// before its QObject base announces the destruction to the copies waiting to take over.
void withdrawRunner(KPhotoPluginRunner *runner);
