// GOST hashes and the normalisation of text on the API object, through the
// plug-in of hash_library.h, and the vehicle-number normalisation built on it.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "crypto/hash_library.h"
#include "crypto/look_alike_letters.h"
#include "rtl/ansi_string.h"

namespace {

// A missing plug-in fails quietly (255, nothing logged); a failure inside a
// call is logged as "<operation> - <message>".
template <class Result, class Call>
Result CallHashLibrary(vesk_api& api, const vesk::crypto::HashLibraryShare* library, int& err,
                       const char* operation, Call&& call) {
  err = vesk::api::kOk;
  if (library == nullptr || !library->Loaded()) {
    err = vesk::api::kFailed;
    return Result();
  }
  return vesk::api::Guarded(api, err, Result(), [&] { return call(*library); }, std::string(operation) + " - ");
}

}  // namespace

WideString vesk_api_023::GOSTHash(int& err, WideString text) {
  return CallHashLibrary<WideString>(*this, hash_library_.get(), err, "GOSTHash", [&](const auto& library) {
    return library.CallText("_GOSTHash", text);
  });
}

WideString vesk_api_023::GOSTHashXML(int& err, WideString xml) {
  return CallHashLibrary<WideString>(*this, hash_library_.get(), err, "GOSTHashXML", [&](const auto& library) {
    return library.CallText("_GOSTHashXML", xml);
  });
}

bool vesk_api_023::GOSTHashCheckXML(int& err, WideString xml) {
  return CallHashLibrary<bool>(*this, hash_library_.get(), err, "GOSTHashCheckXML",
                               [&](const auto& library) { return library.CallCheck(xml); });
}

WideString vesk_api_023::Normalization_String_RSA(int& err, WideString text) {
  return CallHashLibrary<WideString>(*this, hash_library_.get(), err, "Normalization_String_RSA",
                                     [&](const auto& library) { return library.CallText("_Normalization", text); });
}

bool vesk_api_023::HashLibraryLoaded() const { return hash_library_ != nullptr && hash_library_->Loaded(); }

AnsiString vesk_api_029::Normalization_VIN_GN(int& err, AnsiString text) {
  return Operation(err, AnsiString(), [&] {
    // Its own error code, not passed on: without the plug-in the result is "".
    int normalizationErr = vesk::api::kOk;
    const WideString normalized = Normalization_String_RSA(normalizationErr, vesk::rtl::Utf8ToUtf16(text));
    return vesk::crypto::LatinForLookAlikeCapitals(vesk::rtl::Utf16ToUtf8(normalized));
  });
}
