// GOSTHash of 10 MB through the plug-in against libgcrypt hashing the same
// UTF-8 bytes itself (the plug-in adds the UTF-16 conversion and the call),
// and FlexCompress_Streams packing 50 MB against the same libzip calls made
// directly (deflate, WinZip AES-256, one entry, a new archive each time).

#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "crypto/stream_archive.h"
#include "rtl/ansi_string.h"
#include "rtl/stream.h"

namespace {

// Both sizes are MiB: 10 << 20 is 10,485,760 bytes and 50 << 20 is 52,428,800.
constexpr std::size_t kTextBytes = 10 << 20;
constexpr std::size_t kStreamBytes = 50 << 20;
// The same password goes to both pack benchmarks, so each archive gets the same AES-256 work.
constexpr const char* kPassword = "пароль архива";

// A Russian document's text: Cyrillic and ASCII mixed, as UTF-8.
std::string Text() {
  const std::string line = "Полис ОСАГО серии ХХХ № 0123456789, страхователь Иванов И. И., премия 12345.67 руб.\n";
  std::string text;
  while (text.size() < kTextBytes) text += line;
  // The loop overshoots kTextBytes, so the text is cut back to the largest whole number of lines
  // that fits. For example, a 100-byte line leaves 10,485,760 % 100 = 60 bytes unused, and the
  // text is 10,485,700 bytes.
  text.resize(kTextBytes - kTextBytes % line.size());
  return text;
}

// Compressible with random stretches, like the archive tests.
const std::vector<std::uint8_t>& StreamData() {
  static const std::vector<std::uint8_t> data = [] {
    // A fixed seed gives the same bytes on every run, so compression ratios stay comparable.
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(kStreamBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>((i / 4096) % 3 == 0 ? random() : "полис ОСАГО "[i % 22]);
    return bytes;
  }();
  return data;
}

// The application folder for the API object and the archives, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, which is why it gets pattern.data().
    // Nothing else can run without the folder, so a failure aborts.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ::setenv("VESK_APP_DIR", pattern.c_str(), 1);
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& Folder() {
  // A function-local static is made on first use and destroyed at exit, and its destructor removes
  // the folder.
  static const BenchFolder folder;
  return folder.path();
}

std::unique_ptr<vesk_api_032> MakeApi() {
  // Calling Folder() first sets VESK_APP_DIR before the API object is constructed.
  Folder();
  return std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, nullptr);
}

void BM_GcryptGost94(benchmark::State& state) {
  // libgcrypt must be initialised with gcry_check_version before its hash functions are used.
  gcry_check_version(nullptr);
  const std::string text = Text();
  unsigned char digest[32];
  for (auto _ : state) {
    gcry_md_hash_buffer(GCRY_MD_GOSTR3411_CP, digest, text.data(), text.size());
    benchmark::DoNotOptimize(digest);
  }
  // Bytes are counted on the UTF-8 size here and in BM_GOSTHash, so both rates refer to the same
  // input.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_GOSTHash(benchmark::State& state) {
  const auto api = MakeApi();
  if (!api->HashLibraryLoaded()) {
    state.SkipWithError("the plug-in is not loaded");
    return;
  }
  const std::string utf8 = Text();
  // The UTF-16 text is made once outside the loop, so the timing covers the GOSTHash call itself.
  const WideString text = vesk::rtl::Utf8ToUtf16(utf8);
  for (auto _ : state) {
    int err = 0;
    const WideString digest = api->GOSTHash(err, text);
    if (err != 0) state.SkipWithError("GOSTHash failed");
    benchmark::DoNotOptimize(digest.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}

void BM_LibzipPack(benchmark::State& state) {
  const auto& data = StreamData();
  const std::string archive = (Folder() / "direct.zip").string();
  for (auto _ : state) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // A freep of 0 leaves the buffer owned by the static vector, so libzip never frees it.
    zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(zip, vesk::crypto::kArchiveEntryName, source, ZIP_FL_ENC_UTF_8);
    // A compression level of 0 asks libzip for the default deflate level.
    zip_set_file_compression(zip, index, ZIP_CM_DEFLATE, 0);
    zip_file_set_encryption(zip, index, ZIP_EM_AES_256, kPassword);
    // zip_close writes the archive, so the deflate and AES work is timed here.
    if (zip_close(zip) != 0) state.SkipWithError(zip_strerror(zip));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_FlexCompressPack(benchmark::State& state) {
  const auto api = MakeApi();
  TMemoryStream source(StreamData());
  const std::string archive = (Folder() / "api.zip").string();
  for (auto _ : state) {
    int err = 0;
    api->FlexCompress_Streams(err, &source, archive, kPassword, true);
    if (err != 0) state.SkipWithError("FlexCompress_Streams failed");
  }
  // kStreamBytes equals StreamData().size(), matching the count in BM_LibzipPack.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

}  // namespace

BENCHMARK(BM_GcryptGost94)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GOSTHash)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The 50 MB packs are slow, so a fixed four iterations bounds the run time; the hash benchmarks
// instead run for at least two seconds.
BENCHMARK(BM_LibzipPack)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_FlexCompressPack)->Unit(benchmark::kMillisecond)->Iterations(4);
