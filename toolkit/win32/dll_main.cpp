// The DLL's load hook: keeps the module handle, through which the toolkit finds
// the PNG resources inside this DLL rather than in the host's executable.
#include "windows_api.h"

#include "platform/asset_module_win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        toolkit::setAssetModule(instance);
    }
    return TRUE;
}
