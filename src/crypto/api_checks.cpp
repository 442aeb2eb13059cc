// Document checks, file-name cleaning, CRC-16 and the Unicode clipboard on the
// API object.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "ui/ui_services.h"
#include "crypto/crc16.h"
#include "crypto/document_checks.h"
#include "crypto/file_name_cleaning.h"
#include "rtl/ansi_string.h"

using vesk::api::kOk;

bool vesk_api_021::CheckNumDoc(int& /*err: never written*/, int kind, AnsiString number, int variantFlag,
                               AnsiString bankCode) {
  // The checker's message is stored as the last error while the result still comes from
  // check.passed. False is the fallback given to Operation.
  int failure = 0;  // the caller's code stays as it is
  return Operation(failure, {TableNames::Substituted, "CheckNumDoc - "}, false, [&] {
    const auto check = vesk::crypto::CheckNumDoc(kind, number, variantFlag, bankCode);
    if (!check.error.empty()) Internal_SetLastError(check.error);
    return check.passed;
  });
}

void vesk_api_021::ClipboardCopyAsUNICODETEXT(AnsiString text) {
  int err = kOk;  // no code to report
  Operation(err, {TableNames::Substituted, "ClipboardCopyAsUNICODETEXT - "},
            [&] { vesk::ui::Current().SetClipboardText(vesk::rtl::Utf8ToUtf16(text)); });
}

AnsiString vesk_api_021::ClipboardPasteAsUNICODETEXT() {
  int err = kOk;  // no code to report
  return Operation(err, {TableNames::Substituted, "ClipboardPasteAsUNICODETEXT - "}, AnsiString(), [&] {
    // A clipboard with no text pastes as an empty string. Copy converts UTF-8 to UTF-16, and paste
    // converts back.
    const auto text = vesk::ui::Current().ClipboardText();
    return text ? vesk::rtl::Utf16ToUtf8(*text) : AnsiString();
  });
}

AnsiString vesk_api_022::ReplaceIncorrectSymbolsInFileName(AnsiString name, AnsiString replacement) {
  int err = kOk;  // no code to report
  return Operation(err, {TableNames::Substituted, "ReplaceIncorrectSymbolsInFileName - "}, AnsiString(),
                   [&] { return vesk::crypto::ReplaceIncorrectSymbolsInFileName(name, replacement); });
}

unsigned short vesk_api_026::Crc16(unsigned char* data, unsigned short length, unsigned short finalXor) {
  int err = kOk;  // no code to report
  // The length is an unsigned short, so at most 65535 bytes are covered. 0 is the fallback value.
  return Operation(err, static_cast<unsigned short>(0), [&] { return vesk::crypto::Crc16(data, length, finalXor); });
}

AnsiString vesk_api_026::GetCrc16ForPolisSign(int& err, AnsiString text) {
  // Unlike the other wrappers here, this one reports through the caller's err.
  return Operation(err, AnsiString(), [&] { return vesk::crypto::Crc16ForPolisSign(text); });
}
