#pragma once

// Transliteration between Cyrillic and Latin letters by one fixed table, used
// in both directions (Щука <-> Shchuka).

#include <string_view>

#include "rtl/ansi_string.h"
#include "rtl/string_list.h"

namespace vesk::print {

// Fills the two parallel lists of the table: 66 entries each, every letter in
// lower case followed by its capitalised form (щ, Щ, ю, Ю, ... against shch,
// Shch, iu, Iu, ...). The lists are cleared first.
void BuildTranslitLists(TStrings& cyrillic, TStrings& latin);

// Cyrillic to Latin: `text` with every entry of the Cyrillic list replaced by
// the entry of the Latin list at the same index, entry after entry in list
// order, on the text as the earlier entries left it (case-sensitive).
// Latin to Cyrillic (`latinToCyrillic`): at each place the first Latin entry
// that stands there in any letter case, its Cyrillic letter in the case of
// the group's first letter (SHCHUKIN -> ЩУКИН). Characters not in the table
// stay as they are. Throws std::invalid_argument when the lists differ in
// length.
AnsiString TranslitText(std::string_view text, bool latinToCyrillic, const TStrings& cyrillic,
                        const TStrings& latin);

}  // namespace vesk::print
