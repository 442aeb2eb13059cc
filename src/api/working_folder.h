#pragma once

#include <string>

namespace vesk::api {

// Creates the working folder of an API object and returns its path: in debug
// mode the shared "debug" folder of the application folder, otherwise
// "system/temp/<module>_<day number>" under it, with its owner recorded in it
// (".vesk-owner": the process stamp, rtl/process_owner.h). Before that, the
// working folders in system/temp left by processes that are gone are removed.
// Failures are not reported (the path is still returned).
std::string CreateWorkingFolder(int moduleId, bool debugMode);

// Removes the folder with the files in it; failures are ignored.
void RemoveWorkingFolder(const std::string& path);

}  // namespace vesk::api
