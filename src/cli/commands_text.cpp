// Commands that need no database: words, translit, check, crc, cipher.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "cli/commands.h"
#include "cli/output.h"
#include "crypto/cipher_container.h"
#include "crypto/cipher_settings.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/replacing_file.h"
#include "rtl/stream.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// The CheckNumDoc kind of a name or number; 0 when there is none.
int DocumentKind(const std::string& kind) {
  // Keys are lower case because the lookup lower-cases its input, so "INN" maps to 1.
  static const std::map<std::string, int> names = {
      {"inn", 1}, {"okpo", 4}, {"ogrn", 5}, {"corr-account", 6}, {"account", 8}, {"snils", 9}, {"vin", 10}};
  if (auto it = names.find(vesk::rtl::LowerCase(kind)); it != names.end()) return it->second;
  // When no name matches, a number from 1 to 10 is taken as the kind itself. For example, "3"
  // gives 3, while "11" or "x" gives 0; a non-number reads as the default 0.
  const int n = vesk::rtl::StrToIntDef(kind, 0);
  return n >= 1 && n <= 10 ? n : 0;
}

}  // namespace

void AddTextCommands(CLI::App& app, GlobalOptions& g) {
  auto* words = app.add_subcommand("words", "an amount in Russian words");
  // Each option value is a shared_ptr so that it outlives this function and can be captured by the
  // callbacks.
  auto amount = std::make_shared<std::string>();
  auto noFraction = std::make_shared<bool>(false);
  auto caps = std::make_shared<bool>(false);
  auto currency = std::make_shared<std::string>("rub");
  words->add_option("amount", *amount, "the amount, with a decimal point or the workstation's separator (1234.56, 1234,56)")
      ->required();
  words->add_flag("--no-fraction", *noFraction, "leave the kopecks out");
  words->add_flag("--caps", *caps, "all capitals");
  // IsMember rejects any other currency while parsing, before the callback runs.
  words->add_option("--currency", *currency, "rub, usd or eur")->check(CLI::IsMember({"rub", "usd", "eur"}));
  words->callback([&g, amount, noFraction, caps, currency] {
    Session s(g, false);
    // The tool prints numbers with the workstation's separator, so it reads
    // them back with it too.
    const auto value = vesk::rtl::TryStrToFloat(*amount, vesk::rtl::FormatSettings().DecimalSeparator);  // "." too
    // An amount that does not parse with either separator is a usage error.
    if (!value) throw CommandFailure{"not an amount: " + *amount + " (write 1234.56 or 1234,56)", kExitUsage};
    // rub maps to 0, usd to 1 and eur to 2; rub is also the default.
    const int code = *currency == "usd" ? 1 : *currency == "eur" ? 2 : 0;
    // The fraction argument is the negation of --no-fraction, so giving the flag passes false.
    const AnsiString text = s.Api().Summa_Propisyu(*value, !*noFraction, *caps, code);
    // An empty result means the amount could not be written in words; the message gives the range
    // as 0.01 to 999999999999.99.
    if (text.empty()) throw CommandFailure{"the amount cannot be written in words (0.01 .. 999999999999.99)", kExitUsage};
    // Trailing spaces from the library are trimmed before printing.
    PrintValue("words", vesk::rtl::TrimRight(text), g.format);
  });

  auto* translit = app.add_subcommand("translit", "transliterate a Cyrillic text (or back with --reverse)");
  // text is shared by translit, crc and cipher; only one of them runs in any invocation.
  auto text = std::make_shared<std::string>();
  auto reverse = std::make_shared<bool>(false);
  translit->add_option("text", *text)->required();
  translit->add_flag("--reverse", *reverse, "Latin to Cyrillic");
  translit->callback([&g, text, reverse] {
    Session s(g, false);
    int err = kOk;
    const AnsiString out = s.Api().Translit_Text(err, *text, *reverse);
    s.Check(err, "transliteration failed");
    PrintValue("text", out, g.format);
  });

  auto* check = app.add_subcommand(
      "check", "check a document number (exit 0 when valid, 1 when not, 2 when it cannot be checked)");
  auto kind = std::make_shared<std::string>();
  auto number = std::make_shared<std::string>();
  // Defaults to 1, which the help gives as the 13-digit form of an OGRN.
  auto flag = std::make_shared<int>(1);
  auto bankCode = std::make_shared<std::string>();
  // An unknown kind is a usage error, not a number found invalid (exit 1).
  const CLI::Validator knownKind(
      [](std::string& k) { return DocumentKind(k) != 0 ? std::string() : "unknown document kind \"" + k + "\""; },
      "KIND");
  // CLI11 treats an empty string from the validator as success. Any other string rejects KIND
  // while parsing, with a usage error.
  check->add_option("kind", *kind, "inn, okpo, ogrn, corr-account, account, snils, vin, or the number 1..10")
      ->required()
      ->check(knownKind);
  check->add_option("number", *number)->required();
  check->add_option("--flag", *flag, "form of an OGRN: 1 for 13 digits, 0 for 15");
  check->add_option("--bank-code", *bankCode, "the bank's 9-digit code, for accounts");
  check->callback([&g, kind, number, flag, bankCode] {
    // Accounts are checked against the bank's code: without it the library
    // could only say that an empty code has no digit at some position.
    const int k = DocumentKind(*kind);
    // Kinds 6 (corr-account) and 8 (account) need the bank code, and this is checked before a
    // Session is opened.
    if ((k == 6 || k == 8) && bankCode->empty())
      throw CommandFailure{"checking an account needs --bank-code (the bank's 9-digit code)", kExitUsage};
    Session s(g, false);
    int err = kOk;
    // DocumentKind is called again here and gives the same value as k.
    const bool valid = s.Api().CheckNumDoc(err, DocumentKind(*kind), *number, *flag, *bankCode);
    // The check has no error code: a check that could not be made (a missing
    // bank code, an OGRN that is no number) leaves only its last message.
    if (!s.Api().LastMessage().empty()) throw CommandFailure{"checking failed: " + s.Api().LastMessage(), 2};
    // The verdict is printed before exiting, so an invalid number yields both the output "invalid"
    // and exit 1.
    PrintValue("valid", valid ? "valid" : "invalid", g.format);
    // The empty message with exit 1 marks "not valid" as a result rather than an error text.
    if (!valid) throw CommandFailure{"", 1};
  });

  auto* crc = app.add_subcommand("crc", "check code of a policy number (CRC-16 of its digits)");
  crc->add_option("text", *text)->required();
  crc->callback([&g, text] {
    Session s(g, false);
    int err = kOk;
    const AnsiString code = s.Api().GetCrc16ForPolisSign(err, *text);
    s.Check(err, "computing the check code failed");
    PrintValue("crc", code, g.format);
  });

  auto* cipher = app.add_subcommand("cipher", "encipher or decipher a text or a file with the site key");
  cipher->require_subcommand(1);
  auto input = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  auto keyFile = std::make_shared<std::string>();
  // Both subcommands are built from the same code. encipher is captured by value, so each callback
  // keeps its own direction.
  for (const char* direction : {"enc", "dec"}) {
    const bool encipher = std::string(direction) == "enc";
    auto* sub = cipher->add_subcommand(direction, encipher ? "encipher" : "decipher");
    auto* textOption = sub->add_option("text", *text, "the text (omit with --in)");
    auto* inOption = sub->add_option("--in", *input, "a file to read instead of the text");
    // Giving both text and --in is rejected by the parser, and --out is accepted only together
    // with --in.
    textOption->excludes(inOption);
    sub->add_option("--out", *output, "the file to write (with --in)")->needs(inOption);
    sub->add_option("--key-file", *keyFile, "cipher settings file (default: VESK_CIPHER_KEY_FILE)");
    sub->callback([&g, encipher, text, input, output, keyFile, textOption] {
      // count() shows whether the text argument appeared at all, so an explicitly empty text still
      // counts as given.
      if (textOption->count() == 0 && input->empty()) throw CommandFailure{"give the text or --in FILE", kExitUsage};
      if (!input->empty()) {
        // The parser ties --out to --in but not the other way round, so --in without --out is
        // caught here.
        if (output->empty()) throw CommandFailure{"--in needs --out", kExitUsage};
        RequireFile(*input);
        // The input file and the output's folder are checked before any key or Session work.
        RequireFolder(std::filesystem::absolute(*output).parent_path().string());
      }
      // The file is loaded once to catch errors. It is then exported through
      // kCipherKeyFileVariable, overwriting any earlier value (third argument 1), before the
      // Session is made.
      if (!keyFile->empty()) {
        // Read here first, so that a bad file is blamed on the flag that named it.
        try {
          vesk::crypto::LoadCipherSettingsFile(*keyFile);
        } catch (const std::exception& e) {
          throw CommandFailure{std::string("--key-file: ") + e.what(), 1};
        }
        ::setenv(vesk::crypto::kCipherKeyFileVariable, keyFile->c_str(), 1);
      }
      Session s(g, false);
      auto& api = s.Api();
      unsigned long key[8];
      // The eight-word key is filled by the API and is used for both text and stream calls.
      api.Shifr_Init_Internal_API_Key(key);
      int err = kOk;
      if (input->empty()) {
        const AnsiString out = api.Shifr_Text(err, key, *text, encipher);
        // Only a deciphering failure that carries the library's failure text gets this plainer
        // message. It exits with err, and every other error goes to s.Check.
        if (err != kOk && !encipher && api.LastMessage() == vesk::crypto::kCipherFailureText)
          throw CommandFailure{"deciphering failed: wrong key, or not an enciphered text", err};
        s.Check(err, encipher ? "enciphering failed" : "deciphering failed");
        PrintValue("text", out, g.format);
        return;
      }
      // Written beside the target and renamed over it only when the whole
      // input came through: a wrong key must not replace a file with garbage.
      vesk::rtl::ReplacingFile replacement(*output);
      std::uintmax_t inputSize = 0;
      {
        // The streams live in their own block, so their destructors run before the error check and
        // before Commit renames the written file.
        TFileStream source(*input, TFileStream::fmOpenRead);
        TFileStream target(replacement.Path(), TFileStream::fmOpenWrite);
        // The size is kept after the streams are gone, for the failure message.
        inputSize = static_cast<std::uintmax_t>(source.Size());
        api.Shifr_Stream(err, key, &source, &target, encipher);
      }
      if (err != kOk && !encipher && api.LastMessage() == vesk::crypto::kCipherFailureText)
        throw CommandFailure{"deciphering " + *input + " failed: " +
                                 (inputSize < vesk::crypto::kContainerHeaderSize
                                      ? "not a cipher container (shorter than its header)"
                                      : "wrong key or damaged container") +
                                 "; " + *output + " is left as it was",
                             err};
      s.Check(err, encipher ? "enciphering failed" : "deciphering failed");
      // Commit runs only after s.Check has passed, so a failed run never replaces the output.
      replacement.Commit();
    });
  }
}

}  // namespace vesk::cli
