// The DLL's load hook: keeps the module handle, through which the toolkit finds
// the PNG resources inside this DLL rather than in the host's executable.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/asset_module_win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        toolkit::setAssetModule(instance);
    }
    return TRUE;
}
