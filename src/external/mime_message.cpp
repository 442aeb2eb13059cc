/*
 * Builds the complete MIME text of a message for the SMTP DATA command, plus the encoders it uses.
 * AssembleMime rejects line breaks in header values, writes the headers with non-ASCII text as RFC
 * 2047 encoded words, and then either one HTML part or a multipart/mixed body. The HTML is
 * converted to Windows-1251 and quoted-printable encoded, and attachments are Base64 encoded in
 * 76-character lines. The boundary, content type and mailer name are fixed constants from the
 * header.
 */
#include "external/mime_message.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "crypto/base64.h"
#include "external/html_charset.h"
#include "rtl/ansi_string.h"
#include "rtl/code_page.h"

namespace vesk::external {

namespace {

// The line length RFC 2045 allows Base64 and quoted-printable text.
constexpr std::size_t kBase64LineLength = 76;
// An encoded word is at most 75 characters: 42 bytes give 56 of Base64 plus
// the 19 of "=?windows-1251?B?" and "?=".
constexpr std::size_t kEncodedWordBytes = 42;

void RefuseLineBreaks(std::string_view text, std::string_view what) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    throw std::invalid_argument(std::string(what) + " содержит перевод строки: \"" + std::string(text) + "\"");
}

// Any byte outside 0x20..0x7E, tab included, makes the text non-plain and therefore encoded.
bool IsPlainHeaderText(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
  }
  // Why: a text that merely looks like an encoded word would be decoded by readers.
  return text.find("=?") == std::string_view::npos;
}

std::string EncodedWord(std::string_view charset, std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return "=?" + std::string(charset) + "?B?" + crypto::EncodeBase64(std::span(data, bytes.size())) + "?=";
}

// The date as RFC 5322 writes it, independent of the process locale.
std::string RfcDate(std::time_t when) {
  static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  ::localtime_r(&when, &tm);
  // tm_gmtoff is in seconds east of UTC: 10800 gives 180 minutes, "+0300"; -16200 gives -270,
  // "-0430".
  const long offset = tm.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

// An address text for a header: a display name outside plain ASCII is encoded.
std::string HeaderAddress(std::string_view text) {
  const std::size_t open = text.rfind('<');
  // A bare address, or any text that is all printable ASCII, goes out unchanged; only a name
  // before "<" is encoded.
  if (open == std::string_view::npos || IsPlainHeaderText(text)) return std::string(text);
  const std::string name = rtl::Trim(text.substr(0, open));
  // An empty name leaves only "<address>", with no leading space.
  std::string out = name.empty() ? "" : EncodeHeaderText(name) + " ";
  return out + std::string(text.substr(open));
}

// A parameter value of a part header: quoted, encoded when it is not plain.
std::string ParameterValue(std::string_view utf8) {
  if (IsPlainHeaderText(utf8) && utf8.find_first_of("\"\\") == std::string_view::npos)
    return "\"" + std::string(utf8) + "\"";
  // Encoded words are joined by a space instead of a fold, so the quoted value stays on one header
  // line.
  return "\"" + rtl::ReplaceAll(EncodeHeaderText(utf8), "\r\n ", " ") + "\"";
}

void AppendHtmlPart(std::string& out, std::string_view html) {
  out += "Content-Type: ";
  out += kHtmlContentType;
  out += "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
  // Converting to Windows-1251 first means quoted-printable escapes the single code-page bytes,
  // not UTF-8 sequences.
  out += QuotedPrintable(HtmlToWindows1251(html));
}

}  // namespace

std::string EncodeHeaderText(std::string_view utf8) {
  // Empty text is plain too, so the branches below always have at least one character.
  if (IsPlainHeaderText(utf8)) return std::string(utf8);
  std::vector<std::string> words;
  if (FitsWindows1251(utf8)) {
    const std::string bytes = rtl::FromUtf8(utf8, rtl::CodePage::Windows1251);
    // Windows-1251 is one byte per character, so a cut every 42 bytes is always on a character
    // boundary: 100 bytes give words of 42, 42 and 16.
    for (std::size_t i = 0; i < bytes.size(); i += kEncodedWordBytes)
      words.push_back(EncodedWord("windows-1251", std::string_view(bytes).substr(i, kEncodedWordBytes)));
  } else {
    // Words end on character boundaries, as RFC 2047 requires.
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
      std::size_t next = pos;
      rtl::DecodeUtf8(utf8, next);
      // A word is closed before the character that would push it past 42 bytes: fourteen 3-byte
      // characters fill 42 bytes, and the fifteenth (45) starts a new word.
      if (next - start > kEncodedWordBytes) {
        words.push_back(EncodedWord("utf-8", utf8.substr(start, pos - start)));
        start = pos;
      }
      pos = next;
    }
    // The rest, never empty here, always forms the last word.
    words.push_back(EncodedWord("utf-8", utf8.substr(start)));
  }
  std::string out;
  // Words after the first go on continuation lines, each starting with a space.
  for (const auto& w : words) out += (out.empty() ? "" : "\r\n ") + w;
  return out;
}

void AppendBase64Lines(std::string& out, std::string_view bytes) {
  // Encoded a block of whole lines at a time, straight into the message.
  constexpr std::size_t kLineBytes = kBase64LineLength / 4 * 3;
  // A block is a multiple of 57 and so of 3, so only the last block can carry "=" padding or a
  // short line.
  constexpr std::size_t kBlockBytes = kLineBytes * 1024;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t lines = (bytes.size() + kLineBytes - 1) / kLineBytes;
  // Reserves the encoded size plus a CR LF for each line; empty input appends nothing.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4 + lines * 2);
  for (std::size_t block = 0; block < bytes.size(); block += kBlockBytes) {
    const std::string flat =
        crypto::EncodeBase64(std::span(data + block, std::min(kBlockBytes, bytes.size() - block)));
    for (std::size_t i = 0; i < flat.size(); i += kBase64LineLength) {
      // The count is clamped at the end of the block, giving the shorter last line.
      out.append(flat, i, kBase64LineLength);
      out += "\r\n";
    }
  }
}

std::string Base64Lines(std::string_view bytes) {
  std::string out;
  AppendBase64Lines(out, bytes);
  return out;
}

std::string QuotedPrintable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::size_t kMaxLine = 76;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  std::size_t lineLength = 0;
  auto emit = [&](std::string_view piece) {
    // A soft break keeps every line within 76 characters, "=" included.
    if (lineLength + piece.size() > kMaxLine - 1) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      // CR LF, a lone CR or a lone LF each become one hard CR LF.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      out += "\r\n";
      lineLength = 0;
      continue;
    }
    // A space or tab before a line end or at the very end is escaped, since transports may drop
    // trailing whitespace.
    const bool lineEnds = i + 1 == bytes.size() || bytes[i + 1] == '\r' || bytes[i + 1] == '\n';
    const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
    if (literal) {
      const char ch = static_cast<char>(c);
      emit(std::string_view(&ch, 1));
    } else {
      // Upper-case hex: byte 0xE0 becomes "=E0", and "=" itself becomes "=3D".
      const char encoded[3] = {'=', kHex[c >> 4], kHex[c & 0x0F]};
      emit(std::string_view(encoded, 3));
    }
  }
  return out;
}

std::string AssembleMime(const MailMessage& message) {
  // All checks run before any output, so a bad value throws without a partial message.
  RefuseLineBreaks(message.from, "Адрес отправителя");
  RefuseLineBreaks(message.subject, "Тема письма");
  std::string to;
  for (const auto& address : message.to) {
    RefuseLineBreaks(address, "Адрес получателя");
    // Recipients are separated by a comma and folded onto continuation lines.
    to += (to.empty() ? "" : ",\r\n ") + HeaderAddress(address);
  }
  for (const auto& a : message.attachments) RefuseLineBreaks(a.fileName, "Имя вложения");

  // A reserve estimate: HTML doubled for quoted-printable growth, attachments at 4/3 plus about
  // two bytes of CR LF per 57, plus room for headers.
  std::size_t size = message.htmlBody.size() * 2 + 1024;
  for (const auto& a : message.attachments) size += a.bytes.size() / 3 * 4 + a.bytes.size() / 28 + 512;
  std::string out;
  out.reserve(size);
  out += "From: " + HeaderAddress(message.from) + "\r\n";
  out += "Subject: " + EncodeHeaderText(message.subject) + "\r\n";
  out += "To: " + to + "\r\n";
  // A date of 0 means the current time.
  out += "Date: " + RfcDate(message.date != 0 ? message.date : std::time(nullptr)) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "X-Mailer: ";
  out += kMailerName;
  out += "\r\n";
  // Without attachments the HTML part's headers join the message headers and there is no boundary.
  if (message.attachments.empty()) {
    AppendHtmlPart(out, message.htmlBody);
    out += "\r\n";
    return out;
  }
  // The character set follows the content type after ";", as the
  // workstation's client writes it.
  out += "Content-Type: multipart/mixed; boundary=\"";
  out += kMixedBoundary;
  out += "\";charset=windows-1251\r\n\r\nThis is a multi-part message in MIME format\r\n";
  // The CR LF before "--" belongs to the delimiter, so it is not part of the preceding body.
  const std::string delimiter = "\r\n--" + std::string(kMixedBoundary) + "\r\n";
  for (const auto& a : message.attachments) {
    out += delimiter;
    // The same encoded name goes into both name= and filename=.
    out += "Content-Type: application/octet-stream; name=" + ParameterValue(a.fileName) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=" + ParameterValue(a.fileName) + "\r\n\r\n";
    AppendBase64Lines(out, a.bytes);
  }
  out += delimiter;
  AppendHtmlPart(out, message.htmlBody);
  // The closing delimiter ends with "--".
  out += "\r\n--" + std::string(kMixedBoundary) + "--\r\n";
  return out;
}

}  // namespace vesk::external
