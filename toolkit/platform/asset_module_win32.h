#pragma once
// Windows: the module whose resources findAsset searches. The DLL sets it from
// DllMain; unset, the process's executable is searched.
namespace toolkit {

void setAssetModule(void* module);

}  // namespace toolkit
