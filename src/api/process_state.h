#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace vesk::api {

// State shared by every API object of the process. Objects are meant to be
// constructed and destroyed on the host's main thread, but the counts stay
// right when a host makes them on two threads; the log lock serialises log
// lines from any thread. The load of the GOST hash plug-in and its count live
// in crypto/hash_library.h.
struct ProcessState {
  std::atomic<int> api_object_count = 0;
  bool advanced_logging = false;
  bool advanced_logging_read = false;
  std::mutex log_lock;
};

ProcessState& Process();

// Names of the host's message channel, fixed at load.
inline constexpr const char* kHostMailslotName = "\\\\.\\mailslot\\gqqu_ydhhgdbzfzq_55oetc5503ev";
inline constexpr const char* kHostEventName = "gqqu_ydhhgdbzfzq_55oetc5503ev_Command_Event";

}  // namespace vesk::api
