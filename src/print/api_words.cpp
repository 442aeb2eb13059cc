// Amounts in words, transliteration and rounding on the API object.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "print/amount_in_words.h"
#include "print/rounding.h"
#include "print/transliteration.h"

using vesk::api::kOk;

AnsiString vesk_api_001::Summa_Propisyu(double amount, bool withFraction, bool allCapitals) {
  return vesk::print::AmountInWords(amount, withFraction, allCapitals, vesk::print::kRoubles);
}

AnsiString vesk_api_002::Summa_Propisyu(double amount, bool withFraction, bool allCapitals, int currency) {
  return vesk::print::AmountInWords(amount, withFraction, allCapitals, currency);
}

AnsiString vesk_api_005::Translit_Text(int& err, AnsiString text, bool latinToCyrillic) {
  return Operation(err, AnsiString(), [&] {
    return vesk::print::TranslitText(text, latinToCyrillic, translit_cyrillic_, translit_latin_);
  });
}

double vesk_api_007::Round(double value) {
  int err = kOk;  // no code to report
  return Operation(err, 0.0, [&] { return vesk::print::Round(value); });
}
