// The module-load benchmark's peer: a library with no code of its own, linked against the same
// Qt modules as the module, so loading it costs what the dynamic loader does for any such
// library.
extern "C" __attribute__((visibility("default"))) int benchEmptyModule()
{
    return 0;
}
