#pragma once

// The e-mail message as the workstation's SMTP client writes it: the headers,
// the boundaries and the parts are fixed, so a Windows peer's mail reader sees
// what it always saw. Without attachments the message's own body is the HTML
// text; with attachments it is multipart/mixed with the attachments first and
// the HTML text last. HTML travels in Windows-1251, quoted-printable;
// attachments in Base64.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::external {

inline constexpr std::string_view kMixedBoundary = "=_NextPart_2rfkindysadvnqw3nerasdf";
inline constexpr std::string_view kHtmlContentType = "text/html; charset=windows-1251";
inline constexpr std::string_view kMailerName = "ORX-5";

struct MailAttachment {
  std::string fileName;  // the name the reader shows (UTF-8, no folder)
  std::string bytes;
};

struct MailMessage {
  std::string from;             // an address, or a display name with <address>
  std::vector<std::string> to;  // address texts, in order
  std::string subject;          // UTF-8
  std::string htmlBody;         // UTF-8
  std::vector<MailAttachment> attachments;
  std::time_t date = 0;         // 0: now
};

// The whole message, CR LF line ends, ready for the DATA command. Throws
// std::invalid_argument when the sender, a recipient, the subject or an
// attachment name holds a line break (it would start a header of its own).
std::string AssembleMime(const MailMessage& message);

// A header text: unchanged when it is printable ASCII, else RFC 2047 Base64
// encoded words labelled windows-1251 (utf-8 when a character has no place in
// Windows-1251), folded onto continuation lines.
std::string EncodeHeaderText(std::string_view utf8);

// Bytes as Base64 with a CR LF after every 76 characters.
std::string Base64Lines(std::string_view bytes);
void AppendBase64Lines(std::string& out, std::string_view bytes);

// Bytes as quoted-printable; line ends become CR LF.
std::string QuotedPrintable(std::string_view bytes);

}  // namespace vesk::external
