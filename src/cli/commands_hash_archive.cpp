// GOST hashes through the plug-in (hash gost, hash xml, hash check-xml) and
// the protected stream archive (pack, unpack).

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>

#include "cli/commands.h"
#include "cli/output.h"
#include "crypto/hash_library.h"
#include "rtl/ansi_string.h"
#include "rtl/code_page.h"
#include "rtl/replacing_file.h"
#include "rtl/stream.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// Reads the whole file into memory and returns its bytes unchanged, with no encoding conversion.
std::string ReadFileBytes(const std::string& path) {
  TMemoryStream file;
  file.LoadFromFile(path);
  return std::string(file.Bytes().begin(), file.Bytes().end());
}

// The plug-in's absence has no last message (the library stays quiet about
// it), so the tool says what it could not load.
void RequireHashLibrary(vesk_api_032& api) {
  // Returns quietly when the library is loaded. Otherwise it fails with the library's load error
  // appended, when there is one.
  if (api.HashLibraryLoaded()) return;
  const std::string reason = vesk::crypto::HashLibraryLoadError();
  throw CommandFailure{std::string("the GOST hash plug-in ") + vesk::crypto::kHashLibraryName +
                           " is not loaded" + (reason.empty() ? "" : ": " + reason),
                       vesk::api::kFailed};
}

// An XML file as text: UTF-16 by its byte-order mark, else UTF-8, or
// Windows-1251 when its declaration says so.
WideString ReadXmlFile(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  auto startsWith = [&bytes](std::string_view prefix) { return bytes.compare(0, prefix.size(), prefix) == 0; };
  // After a UTF-16 mark, byte pairs are combined in the mark's byte order: FF FE 41 00 gives 'A'
  // (0x0041), and so does FE FF 00 41. A trailing odd byte is dropped by the i + 1 < size bound.
  // Code units are appended as they are, surrogates included.
  if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    WideString text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
    }
    return text;
  }
  // The three bytes of the UTF-8 mark are stripped before conversion.
  if (startsWith("\xEF\xBB\xBF")) return vesk::rtl::Utf8ToUtf16(std::string_view(bytes).substr(3));
  if (startsWith("<?xml")) {
    // Only the declaration up to "?>" is searched, and it is lowercased first, so "Windows-1251"
    // and "CP1251" both match. Without "?>", find gives npos and the whole text is searched. Any
    // other declared encoding falls through to UTF-8.
    const std::string declaration = vesk::rtl::LowerCase(bytes.substr(0, bytes.find("?>")));
    if (declaration.find("windows-1251") != std::string::npos || declaration.find("cp1251") != std::string::npos)
      return vesk::rtl::Utf8ToUtf16(vesk::rtl::ToUtf8(bytes, vesk::rtl::CodePage::Windows1251));
  }
  return vesk::rtl::Utf8ToUtf16(bytes);
}

// An unset variable is an error with exit code 1. A variable that is set but empty is returned as
// is, which the message describes as no encryption. Both pack and unpack read it before the
// session opens.
std::string ArchivePassword() {
  const char* password = std::getenv("VESK_ARCHIVE_PASSWORD");
  if (password == nullptr)
    throw CommandFailure{"set the archive password in VESK_ARCHIVE_PASSWORD (empty for no encryption)", 1};
  return password;
}

// Unpacks into a new file beside `out` and renames it over `out` only when
// the whole entry came out, so a failure leaves `out` as it was.
void UnpackToFile(Session& s, const std::string& archive, const std::string& password, const std::string& out) {
  vesk::rtl::ReplacingFile replacement(out);
  int err = kOk;
  {
    // The inner scope closes the stream before err is checked and the replacement committed. The
    // written file is therefore complete and released when it takes the place of out. A failed
    // Check throws before Commit.
    TFileStream target(replacement.Path(), TFileStream::fmOpenWrite);
    s.Api().FlexCompress_Streams(err, &target, archive, password, false);
  }
  s.Check(err, "unpacking failed");
  replacement.Commit();
}

}  // namespace

// Registers "hash" and its three subcommands. Each of them fails early through RequireHashLibrary
// when the plug-in is missing.
void AddHashCommands(CLI::App& app, GlobalOptions& g) {
  auto* hash = app.add_subcommand("hash", "GOST R 34.11-94 hashes through the plug-in " +
                                              std::string(vesk::crypto::kHashLibraryName));
  hash->require_subcommand(1);

  auto* gost = hash->add_subcommand("gost", "hash of a text (its UTF-8 bytes), as 64 hexadecimal digits");
  auto text = std::make_shared<std::string>();
  auto input = std::make_shared<std::string>();
  auto* textOption = gost->add_option("text", *text, "the text (omit with --in)");
  auto* inOption = gost->add_option("--in", *input, "a UTF-8 text file to hash instead");
  // excludes makes giving both a text and --in a parse error.
  textOption->excludes(inOption);
  gost->callback([&g, text, input, textOption] {
    // Presence is tested with count() rather than text->empty(), so an explicitly empty text "" is
    // hashed instead of refused.
    if (textOption->count() == 0 && input->empty()) throw CommandFailure{"give the text or --in FILE", kExitUsage};
    if (!input->empty()) RequireFile(*input);
    Session s(g, false);
    RequireHashLibrary(s.Api());
    // File bytes are taken as UTF-8 just like the argument. Both go through Utf8ToUtf16 before
    // hashing.
    const std::string bytes = input->empty() ? *text : ReadFileBytes(*input);
    int err = kOk;
    const WideString digest = s.Api().GOSTHash(err, vesk::rtl::Utf8ToUtf16(bytes));
    s.Check(err, "hashing failed");
    PrintValue("hash", vesk::rtl::Utf16ToUtf8(digest), g.format);
  });

  // file is bound by both xml and check-xml. Only one of them runs, so the shared string is never
  // contested.
  auto file = std::make_shared<std::string>();
  auto* xml = hash->add_subcommand(
      "xml", "digest of an XML document without its signatures (Exclusive C14N), in Base64 as ds:DigestValue");
  xml->add_option("file", *file, "the XML file")->required();
  xml->callback([&g, file] {
    RequireFile(*file);
    Session s(g, false);
    RequireHashLibrary(s.Api());
    int err = kOk;
    // The file is decoded by ReadXmlFile's byte-order and declaration rules before hashing, not
    // read as raw bytes.
    const WideString digest = s.Api().GOSTHashXML(err, ReadXmlFile(*file));
    s.Check(err, "hashing failed");
    PrintValue("digest", vesk::rtl::Utf16ToUtf8(digest), g.format);
  });

  auto* checkXml = hash->add_subcommand(
      "check-xml", "check the GOST digests of an XML document's signatures (exit 0 when they match, 1 when not)");
  checkXml->add_option("file", *file, "the XML file")->required();
  checkXml->callback([&g, file] {
    RequireFile(*file);
    Session s(g, false);
    RequireHashLibrary(s.Api());
    int err = kOk;
    const bool valid = s.Api().GOSTHashCheckXML(err, ReadXmlFile(*file));
    s.Check(err, "checking failed");
    PrintValue("valid", valid ? "valid" : "invalid", g.format);
    // After "invalid" is printed, a failure with an empty message sets exit code 1, so scripts can
    // test the result.
    if (!valid) throw CommandFailure{"", 1};
  });
}

void AddArchiveCommands(CLI::App& app, GlobalOptions& g) {
  // input and archive are bound by both pack and unpack; only one runs per invocation.
  auto input = std::make_shared<std::string>();
  auto archive = std::make_shared<std::string>();
  auto* pack = app.add_subcommand(
      "pack", "pack a file into a protected archive (password from VESK_ARCHIVE_PASSWORD), replacing it");
  pack->add_option("--in", *input, "the file to pack")->required();
  pack->add_option("--archive", *archive, "the archive file")->required();
  pack->callback([&g, input, archive] {
    RequireFile(*input);
    const std::string password = ArchivePassword();
    Session s(g, false);
    TFileStream source(*input, TFileStream::fmOpenRead);
    int err = kOk;
    // The last argument is true here and false in UnpackToFile; that flag is all that separates
    // packing from unpacking in the same call.
    s.Api().FlexCompress_Streams(err, &source, *archive, password, true);
    s.Check(err, "packing failed");
  });

  auto output = std::make_shared<std::string>();
  auto* unpack =
      app.add_subcommand("unpack", "unpack a protected archive into a file (password from VESK_ARCHIVE_PASSWORD)");
  unpack->add_option("--archive", *archive, "the archive file")->required();
  unpack->add_option("--out", *output, "the file to write")->required();
  unpack->callback([&g, archive, output] {
    RequireFile(*archive, "the archive");
    // The output's folder must exist, with a relative path resolved first. The file itself may be
    // new.
    RequireFolder(std::filesystem::absolute(*output).parent_path().string());
    const std::string password = ArchivePassword();
    Session s(g, false);
    UnpackToFile(s, *archive, password, *output);
  });
}

}  // namespace vesk::cli
