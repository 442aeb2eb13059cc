// The cipher operations of the API object over the engine of text_cipher.h.

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "ui/progress_window.h"
#include "ui/ui_services.h"
#include "crypto/cipher_container.h"
#include "crypto/cipher_settings.h"
#include "crypto/text_cipher.h"

namespace {

// The window of one feedback pass: "Шифрование" or "Дешифрование" above a bar
// of one step per block. It opens with the pass (a container too short to
// decipher shows none) and closes with the operation.
class CipherProgressWindow {
 public:
  explicit CipherProgressWindow(bool encipher) : label_(encipher ? "Шифрование" : "Дешифрование") {}

  vesk::crypto::CipherProgress Callback() {
    return [this](std::int64_t done, std::int64_t total) { Advance(done, total); };
  }

 private:
  static int ToBarPosition(std::int64_t block) {
    return static_cast<int>(std::min<std::int64_t>(block, std::numeric_limits<int>::max()));
  }

  void Advance(std::int64_t done, std::int64_t total) {
    if (!window_) {
      window_ = std::make_unique<TProgress_Form>();
      auto& bar = window_->ProgressBar1();
      bar.SetMin(0);
      bar.SetMax(ToBarPosition(total - 1));
      bar.SetPosition(0);
      window_->Label1().SetCaption(label_);
      window_->Show();
    }
    window_->ProgressBar1().SetPosition(ToBarPosition(done));
    // The long passes keep the user interface alive (throttled by the UI services).
    vesk::ui::ProcessMessages();
  }

  const char* label_;
  std::unique_ptr<TProgress_Form> window_;
};

// Runs `body`; a cipher failure is reported by the marker text alone, as the
// Windows workstations report it.
template <class Body>
auto CipherFailureAsText(Body&& body) {
  try {
    return body();
  } catch (const vesk::crypto::CipherError&) {
    throw std::runtime_error(vesk::crypto::kCipherFailureText);
  }
}

}  // namespace

AnsiString vesk_api::Shifr_Text(int& err, unsigned long* key, AnsiString text, bool encipher) {
  return Operation(err, AnsiString(), [&] {
    if (key == nullptr) throw std::invalid_argument("Shifr_Text: ключ не задан");
    const auto k = vesk::crypto::KeyFromWords(key);
    CipherProgressWindow progress(encipher);
    AnsiString result = CipherFailureAsText([&] {
      return encipher ? vesk::crypto::EncipherText(text, k, progress.Callback())
                      : vesk::crypto::DecipherText(text, k, progress.Callback());
    });
    // Kept as the Windows workstations do it: the marker text itself counts as a failure.
    if (result == vesk::crypto::kCipherFailureText) throw std::runtime_error(vesk::crypto::kCipherFailureText);
    return result;
  });
}

void vesk_api_002::Shifr_Stream(int& err, unsigned long* key, TStream* source, TStream* target, bool encipher) {
  Operation(err, [&] {
    if (key == nullptr || source == nullptr || target == nullptr)
      throw std::invalid_argument("Shifr_Stream: не задан ключ или поток");
    const auto k = vesk::crypto::KeyFromWords(key);
    CipherProgressWindow progress(encipher);
    CipherFailureAsText([&] {
      if (encipher)
        vesk::crypto::EncipherStream(*source, *target, k, progress.Callback());
      else
        vesk::crypto::DecipherStream(*source, *target, k, progress.Callback());
    });
  });
}

void vesk_api_008::Shifr_Init_Internal_API_Key(unsigned long* key) {
  if (key == nullptr) return;
  // No error code here: a zero key makes the following decipher fail visibly.
  int err = vesk::api::kOk;
  Operation(err, {TableNames::Substituted, "Shifr_Init_Internal_API_Key: "}, [&] { vesk::crypto::BuiltInKeyWords(key); });
  if (err != vesk::api::kOk)
    for (int i = 0; i < 8; ++i) key[i] = 0;
}
