// Message boxes shown on behalf of an API object: a box nobody sees leaves its
// text in the object's log as information.

#include "api/Tvesk_api.h"
#include "ui/ui_services.h"

namespace vesk::api {

int ShowMessageBox(vesk_api& api, std::string_view text, std::string_view caption, unsigned flags) {
  return vesk::ui::ShowMessageBox(text, caption, flags,
                                  [&api](const AnsiString& line) { api.Internal_SetLastError(line); });
}

void ShowMessage(vesk_api& api, std::string_view text) {
  ShowMessageBox(api, text, vesk::ui::Current().ApplicationTitle(), MB_OK);
}

}  // namespace vesk::api
