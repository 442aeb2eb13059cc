#include "crypto/hash_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "crypto/plugin/hash_gost_r_34_11_94.h"
#include "rtl/ansi_string.h"

namespace vesk::crypto {

namespace {

struct Binding {
  std::mutex lock;
  int shares = 0;
  void* handle = nullptr;
  std::string loadError;
};

Binding& TheBinding() {
  static Binding binding;
  return binding;
}

std::vector<std::string> Candidates() {
  if (const char* path = std::getenv("VESK_HASH_LIBRARY"); path != nullptr && *path != '\0') return {path};
  std::vector<std::string> candidates;
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&Candidates), &info) != 0 && info.dli_fname != nullptr) {
    const std::string self = info.dli_fname;
    if (const auto slash = self.rfind('/'); slash != std::string::npos)
      candidates.push_back(self.substr(0, slash + 1) + kHashLibraryName);
  }
  candidates.push_back(kHashLibraryName);
  return candidates;
}

void* Load(std::string& error) {
  error.clear();
  for (const auto& candidate : Candidates()) {
    if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return handle;
    const char* reason = ::dlerror();
    error += (error.empty() ? "" : "; ") + std::string(reason != nullptr ? reason : candidate);
  }
  return nullptr;
}

// Releases a slot the plug-in filled, on every way out.
class SlotGuard {
 public:
  SlotGuard(GostText& slot, GostFreeEntry release) : slot_(slot), release_(release) {}
  ~SlotGuard() { release_(&slot_); }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  GostText& slot_;
  GostFreeEntry release_;
};

std::u16string_view View(const GostText& slot) {
  return slot.data == nullptr ? std::u16string_view() : std::u16string_view(slot.data, slot.length);
}

template <class Entry>
Entry Lookup(void* handle, const char* name) {
  if (handle == nullptr) throw HashLibraryError(std::string(kHashLibraryName) + " не загружена");
  void* symbol = ::dlsym(handle, name);
  if (symbol == nullptr)
    throw HashLibraryError(std::string("в ") + kHashLibraryName + " нет точки входа " + name);
  return reinterpret_cast<Entry>(symbol);
}

// Runs an entry point; -1 becomes HashLibraryError with the plug-in's message.
template <class Entry>
int Call(void* handle, const char* name, std::u16string_view text, std::u16string* result) {
  const auto entry = Lookup<Entry>(handle, name);
  const auto release = Lookup<GostFreeEntry>(handle, "_FreeText");
  GostText slot{nullptr, 0};
  SlotGuard guard(slot, release);
  const int status = entry(&slot, text.data(), text.size());
  if (status < 0) {
    const std::string message = vesk::rtl::Utf16ToUtf8(View(slot));
    throw HashLibraryError(message.empty() ? std::string(name) + " не выполнена" : message);
  }
  if (result != nullptr) result->assign(View(slot));
  return status;
}

}  // namespace

HashLibraryShare::HashLibraryShare() {
  auto& binding = TheBinding();
  std::lock_guard lock(binding.lock);
  if (++binding.shares == 1) binding.handle = Load(binding.loadError);
  handle_ = binding.handle;
}

HashLibraryShare::~HashLibraryShare() {
  auto& binding = TheBinding();
  std::lock_guard lock(binding.lock);
  if (--binding.shares == 0 && binding.handle != nullptr) {
    ::dlclose(binding.handle);
    binding.handle = nullptr;
  }
}

std::u16string HashLibraryShare::CallText(const char* entry, std::u16string_view text) const {
  std::u16string result;
  Call<GostTextEntry>(handle_, entry, text, &result);
  return result;
}

bool HashLibraryShare::CallCheck(std::u16string_view text) const {
  return Call<GostCheckEntry>(handle_, "_CheckGOSTHashXML", text, nullptr) == 1;
}

int HashLibraryShares() {
  auto& binding = TheBinding();
  std::lock_guard lock(binding.lock);
  return binding.shares;
}

std::string HashLibraryLoadError() {
  auto& binding = TheBinding();
  std::lock_guard lock(binding.lock);
  return binding.loadError;
}

}  // namespace vesk::crypto
