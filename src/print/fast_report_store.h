#pragma once

// What the report designer's Save command stores: a form's template in the
// file store, or a user's moved and resized objects in the settings memo.
// Each save is one write transaction: it stores everything or nothing, and a
// failure throws with the reason, leaving the stored template or memo as it was.

#include <string>
#include <string_view>
#include <vector>

#include "rtl/ansi_string.h"
#include "ui/ui_services.h"

class vesk_api_005;

namespace vesk::print {

// The stored name of a form's first template.
inline constexpr const char* kFrTemplateFileName = "ORX5Report.fr3";

// Stores `bytes` as the template of `formName` and returns its file store id.
// `fileId` is the template the designer opened (0 when there was none): a
// positive one is rewritten under its id and keeps its name and system flag.
// Without one, the template linked to the form's registration row now is
// rewritten (another workstation may have saved the form's first template
// meanwhile); when that row has none, a new file "ORX5Report.fr3" is stored
// and linked to the row. A form without a registration row stores nothing.
long StoreFormTemplate(vesk_api_005& api, const AnsiString& formName, long fileId, std::string_view bytes);

// The settings memo's text for `objects`: one record each, in order.
std::string SettingsText(const std::vector<ui::ReportObjectBounds>& objects);

// Writes `objects` as the settings memo of the form row `formRowId`.
void StoreFormSettings(vesk_api_005& api, int formRowId, const std::vector<ui::ReportObjectBounds>& objects);

}  // namespace vesk::print
