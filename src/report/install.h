#pragma once

/// @file
/// The report engine's entry: makes the banded report engine the one core's
/// FastReport operations use. Without a Qt application it starts a headless
/// one (the offscreen platform unless QT_QPA_PLATFORM says otherwise), so
/// tools and services export without a display.

namespace vesk::report {

void install();

}  // namespace vesk::report
