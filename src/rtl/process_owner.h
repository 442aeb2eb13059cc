#pragma once

// Who made a leftover: a stamp naming this process that survives it, so that
// the next start can tell the working folders and half-written files of a
// process that died (killed, crashed) from those of one that still runs.
// The stamp is "<pid>-<start time>", the start time in clock ticks since boot
// as /proc/<pid>/stat gives it: a pid taken again by a later process has
// another start time.

#include <string>
#include <string_view>

namespace vesk::rtl {

// This process's stamp ("" start time when /proc cannot be read: such a
// stamp is never taken for a dead owner's).
std::string ProcessStamp();

enum class StampOwner {
  kRunning,  // the process the stamp names runs (or is a zombie not yet reaped)
  kGone,     // no such process any more
  kUnknown,  // not a stamp
};

StampOwner OwnerOfStamp(std::string_view stamp);

}  // namespace vesk::rtl
