#pragma once

// Marks the module's external interface; everything else stays hidden. The module's own code is
// compiled with PHOTOPLUGIN_BUILDING_MODULE and exports; a host that includes the installed
// headers imports. ELF has one form for both: default visibility.
#if defined(_WIN32)
#if defined(PHOTOPLUGIN_BUILDING_MODULE)
#define PHOTOPLUGIN_EXPORT __declspec(dllexport)
#else
#define PHOTOPLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define PHOTOPLUGIN_EXPORT __attribute__((visibility("default")))
#endif
