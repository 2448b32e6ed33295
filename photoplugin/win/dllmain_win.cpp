// The module's entry routine on Windows: the module needs no per-thread notifications, and all
// its start-up work happens in its static initialisers.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}
