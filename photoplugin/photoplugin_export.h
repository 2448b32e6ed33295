#pragma once

// Marks the module's external interface; everything else stays hidden.
#if defined(_WIN32)
#define PHOTOPLUGIN_EXPORT __declspec(dllexport)
#else
#define PHOTOPLUGIN_EXPORT __attribute__((visibility("default")))
#endif
