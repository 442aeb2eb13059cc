// Webcam commands: list the capture devices, take one picture without a window.

#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>

#include "capture/capture_facility.h"
#include "capture/jpeg_codec.h"
#include "cli/commands.h"
#include "cli/output.h"

namespace vesk::cli {

// Both subcommands work only through CurrentFacility and open no Session.
void AddWebcamCommands(CLI::App& app, GlobalOptions& g) {
  auto* webcam = app.add_subcommand("webcam", "capture devices (Video4Linux2)");
  webcam->require_subcommand(1);

  auto* list = webcam->add_subcommand("list", "the capture devices, by index");
  list->callback([&g] {
    // The table starts with its two column names and no rows.
    Table table{{"index", "device"}, {}};
    const auto drivers = vesk::capture::CurrentFacility().Drivers();
    // An empty device list exits with kExitMissing instead of printing an empty table.
    if (drivers.empty()) throw CommandFailure{"no capture device found", kExitMissing};
    // The printed index i is the value that snap's --device takes.
    for (std::size_t i = 0; i < drivers.size(); ++i)
      table.rows.push_back({Value::Integer(static_cast<std::int64_t>(i)), Value::Text(drivers[i].ListText())});
    PrintTable(table, g.format);
  });

  auto* snap = webcam->add_subcommand("snap", "take one picture as a JPEG file");
  auto device = std::make_shared<int>(0);
  auto out = std::make_shared<std::string>();
  snap->add_option("--device", *device, "the device's index in `vesk webcam list`");
  snap->add_option("--out", *out, "the JPEG file to write")->required();
  // g is not captured because snap prints nothing and only writes the file.
  snap->callback([device, out] {
    auto& facility = vesk::capture::CurrentFacility();
    const auto drivers = facility.Drivers();
    // The index is bounds-checked against the same list that list prints. For example, --device 3
    // with two devices gives "no capture device 3 (there are 2)", and a negative index fails here
    // too.
    if (*device < 0 || *device >= static_cast<int>(drivers.size()))
      throw CommandFailure{drivers.empty() ? "no capture device found"
                                           : "no capture device " + std::to_string(*device) + " (there are " +
                                                 std::to_string(drivers.size()) + ")",
                           kExitMissing};
    auto camera = facility.Connect(*device);
    // A null camera or one that did not initialize capture exits with 255, naming the device by
    // its list text.
    if (!camera || !camera->CaptureInitialized())
      throw CommandFailure{"cannot capture from " + drivers[static_cast<std::size_t>(*device)].ListText(), 255};
    try {
      // The frame is grabbed with DeviceTimeout() and encoded by EncodeJpeg with 100 as its second
      // argument.
      const auto jpeg = vesk::capture::EncodeJpeg(camera->GrabFrame(vesk::capture::DeviceTimeout()), 100);
      // trunc replaces any existing file, and the stream state is checked after the write.
      std::ofstream file(*out, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
      if (!file) throw CommandFailure{"cannot write " + *out, 255};
    } catch (const vesk::capture::CaptureError& e) {
      throw CommandFailure{e.what(), 255};
    }
  });
}

}  // namespace vesk::cli
