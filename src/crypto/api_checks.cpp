// Document checks, file-name cleaning, CRC-16 and the Unicode clipboard on the
// API object.

#include "api/Tvesk_api.h"
#include "ui/ui_services.h"
#include "crypto/crc16.h"
#include "crypto/document_checks.h"
#include "crypto/file_name_cleaning.h"
#include "rtl/ansi_string.h"

bool vesk_api_021::CheckNumDoc(int& /*err: never written*/, int kind, AnsiString number, int variantFlag,
                               AnsiString bankCode) {
  try {
    const auto check = vesk::crypto::CheckNumDoc(kind, number, variantFlag, bankCode);
    if (!check.error.empty()) Internal_SetLastError(check.error);
    return check.passed;
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("CheckNumDoc - ") + e.what());
    return false;
  }
}

void vesk_api_021::ClipboardCopyAsUNICODETEXT(AnsiString text) {
  try {
    vesk::ui::Current().SetClipboardText(vesk::rtl::Utf8ToUtf16(text));
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("ClipboardCopyAsUNICODETEXT - ") + e.what());
  }
}

AnsiString vesk_api_021::ClipboardPasteAsUNICODETEXT() {
  try {
    const auto text = vesk::ui::Current().ClipboardText();
    return text ? vesk::rtl::Utf16ToUtf8(*text) : AnsiString();
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("ClipboardPasteAsUNICODETEXT - ") + e.what());
    return {};
  }
}

AnsiString vesk_api_022::ReplaceIncorrectSymbolsInFileName(AnsiString name, AnsiString replacement) {
  try {
    return vesk::crypto::ReplaceIncorrectSymbolsInFileName(name, replacement);
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("ReplaceIncorrectSymbolsInFileName - ") + e.what());
    return {};
  }
}

unsigned short vesk_api_026::Crc16(unsigned char* data, unsigned short length, unsigned short finalXor) {
  try {
    return vesk::crypto::Crc16(data, length, finalXor);
  } catch (const std::exception& e) {
    Internal_SetLastError(e.what());
    return 0;
  }
}

AnsiString vesk_api_026::GetCrc16ForPolisSign(int& err, AnsiString text) {
  err = 0;
  try {
    return vesk::crypto::Crc16ForPolisSign(text);
  } catch (const std::exception& e) {
    Internal_SetLastError(e.what());
    err = 255;
    return {};
  }
}
