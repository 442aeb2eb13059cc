#pragma once

/// @file
/// The report engine's entry: makes the banded report engine the one core's
/// FastReport operations use. Without a Qt application it starts a headless
/// one (the offscreen platform unless QT_QPA_PLATFORM says otherwise), so
/// tools and services export without a display.

namespace vesk::report {

/// Installs the banded report engine (see the file's description); a second
/// call installs a fresh one.
void install();

}  // namespace vesk::report
