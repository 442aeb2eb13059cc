// The exported entry points: each converts its outcome to the C convention of
// hash_gost_r_34_11_94.h in one place, so no exception leaves the library.

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "crypto/plugin/gost_digest.h"
#include "crypto/plugin/hash_gost_r_34_11_94.h"
#include "crypto/plugin/utf16_text.h"
#include "crypto/plugin/xml_digest.h"
#include "rtl/ansi_string.h"

#define GOST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using vesk::gost::HashFailure;

// Copies `text` into a new slot content; false when memory ran out.
bool Put(GostText* slot, std::u16string_view text) noexcept {
  auto* data = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  if (data == nullptr) return false;
  if (!text.empty()) std::memcpy(data, text.data(), text.size() * sizeof(char16_t));
  data[text.size()] = 0;
  slot->data = data;
  slot->length = text.size();
  return true;
}

void PutMessage(GostText* slot, const char* message) noexcept {
  try {
    Put(slot, vesk::rtl::Utf8ToUtf16(message));
  } catch (...) {
    // No memory even for the message: the slot stays empty.
  }
}

std::u16string_view Input(const char16_t* text, size_t length) {
  if (text == nullptr && length != 0) throw HashFailure("текст не передан");
  return text == nullptr ? std::u16string_view() : std::u16string_view(text, length);
}

// Runs `body` (which returns the entry point's value) with the slot emptied
// first; any failure becomes -1 with its message in the slot.
template <class Body>
int Guard(GostText* slot, Body&& body) noexcept {
  if (slot == nullptr) return -1;
  *slot = GostText{nullptr, 0};
  try {
    return body();
  } catch (const std::bad_alloc&) {
    PutMessage(slot, "не хватило памяти");
  } catch (const std::exception& e) {
    PutMessage(slot, e.what());
  } catch (...) {
    PutMessage(slot, "неизвестный сбой");
  }
  return -1;
}

int PutResult(GostText* slot, std::u16string_view text) {
  if (!Put(slot, text)) throw std::bad_alloc();
  return 0;
}

int PutResult(GostText* slot, const std::string& ascii) {
  return PutResult(slot, std::u16string(ascii.begin(), ascii.end()));
}

}  // namespace

// The names are the hosts' contract (leading underscore included).
GOST_EXPORT int _GOSTHash(GostText* result, const char16_t* text, size_t length) {
  return Guard(result, [&] {
    vesk::gost::GostHasher hasher;
    vesk::gost::ForEachUtf8Piece(Input(text, length), [&hasher](std::string_view piece) { hasher.Write(piece); });
    return PutResult(result, vesk::gost::HexText(hasher.Finish()));
  });
}

GOST_EXPORT int _GOSTHashXML(GostText* result, const char16_t* text, size_t length) {
  return Guard(result, [&] {
    return PutResult(result, vesk::gost::DocumentDigestValue(vesk::gost::ToUtf8(Input(text, length))));
  });
}

GOST_EXPORT int _CheckGOSTHashXML(GostText* message, const char16_t* text, size_t length) {
  return Guard(message,
               [&] { return vesk::gost::DocumentDigestsMatch(vesk::gost::ToUtf8(Input(text, length))) ? 1 : 0; });
}

GOST_EXPORT int _Normalization(GostText* result, const char16_t* text, size_t length) {
  return Guard(result, [&] { return PutResult(result, vesk::gost::ThroughWindows1251(Input(text, length))); });
}

GOST_EXPORT void _FreeText(GostText* text) {
  if (text == nullptr) return;
  std::free(text->data);
  *text = GostText{nullptr, 0};
}
