#pragma once

// The contract between the example host and its calculation modules: a module
// is a shared library exporting one C function under this name. The host
// makes the module's API object (its module id, the host callback, a log
// list), calls the function on the UI thread and frees the object after it
// returns. The result is 0 or the error code of the step that failed; the
// reason is then the API object's LastMessage.

class vesk_api_032;

#define VESK_MODULE_ENTRY_NAME "vesk_module_run"

extern "C" {
using VeskModuleEntry = int (*)(vesk_api_032* api);
}
