// Handing an XML document to the user's running host (see xml_handoff.h).

#include <filesystem>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "calc/xml_handoff.h"

void vesk_api_019::Analyse_and_Load_XML_f(int& err, AnsiString path) {
  Operation(err, [&] {
    // No host running for this user is not detected as a failure.
    if (!vesk::calc::SendToHandoff(path))
      Internal_SetLastError("Информация: Analyse_and_Load_XML_f: хост не слушает, путь " + path + " не передан");
  });
}

void vesk_api_019::Analyse_and_Load_XML_x(int& err, AnsiString text) {
  Operation(err, [&] {
    TStringList lines;
    lines.SetText(text);
    const std::string path = (std::filesystem::path(working_folder_) / "Analyse_and_Load_XML_temp_file.xml").string();
    lines.SaveToFile(path);
    Analyse_and_Load_XML_f(err, path);
  });
}
