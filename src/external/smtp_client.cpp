/*
 * Sends one ready-made message over SMTP through libcurl's easy interface and returns the server's
 * last reply. SendSmtp validates host, port and recipients, builds the URL and the envelope list,
 * and feeds the message to curl through a read callback over a view of the text. A debug callback
 * records the latest server line, which is returned on success and added to the error text on
 * failure. The TLS mode follows SmtpTls, tightened when a user name is present.
 */
#include "external/smtp_client.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "rtl/ansi_string.h"

namespace vesk::external {

namespace {

// Lets unique_ptr end the curl session and free the recipient list on every exit path, exceptions
// included.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void GlobalInit() {
  // The static runs curl_global_init once; a failed result is kept, so every later call throws
  // too.
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (init != CURLE_OK) throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(init));
}

// The message must stay alive for the whole transfer; offset marks how much curl has taken.
struct Upload {
  std::string_view data;
  std::size_t offset = 0;
};

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& up = *static_cast<Upload*>(user);
  // Copies at most what curl asks for; returning 0 at the end tells curl the upload is done.
  const std::size_t n = std::min(size * count, up.data.size() - up.offset);
  std::memcpy(buffer, up.data.data() + up.offset, n);
  up.offset += n;
  return n;
}

// Keeps what the server said; what we send (AUTH carries the password) is
// never looked at.
int Trace(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
  // For SMTP, incoming header data carries the server's reply lines; only the last non-empty one
  // is kept, without its CR LF.
  if (type == CURLINFO_HEADER_IN) {
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) *static_cast<std::string*>(user) = line;
  }
  // The debug callback must return 0.
  return 0;
}

void Set(CURLcode rc) {
  if (rc != CURLE_OK) throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(rc));
}

void CheckHost(const std::string& host) {
  // The host goes into a URL, so "/", "@", "?", "#" or whitespace would change what the URL means.
  if (host.empty() || host.find_first_of("/@?# \t\r\n") != std::string::npos)
    throw std::invalid_argument("недопустимое имя почтового сервера: \"" + host + "\"");
}

}  // namespace

std::string SendSmtp(const SmtpSession& s, std::string_view message) {
  GlobalInit();
  CheckHost(s.host);
  if (s.port <= 0 || s.port > 65535) throw std::invalid_argument("недопустимый порт: " + std::to_string(s.port));
  if (s.recipients.empty()) throw std::invalid_argument("не указан ни один получатель");
  const std::string url = "smtp://" + s.host + ":" + std::to_string(s.port);
  const std::string from = "<" + s.envelopeFrom + ">";
  curl_slist* raw = nullptr;
  for (const auto& r : s.recipients) {
    curl_slist* next = curl_slist_append(raw, ("<" + r + ">").c_str());
    // On failure curl_slist_append returns null and leaves the old list, which is freed here.
    if (next == nullptr) {
      curl_slist_free_all(raw);
      throw std::bad_alloc();
    }
    raw = next;
  }
  std::unique_ptr<curl_slist, ListDeleter> recipients(raw);
  Upload upload{message};
  std::string lastReply;
  // Zeroed so an empty buffer after a failure shows curl wrote no message.
  char errorText[CURL_ERROR_SIZE] = {};
  // Declared last so it goes first: closing the session (QUIT) still writes
  // to the trace and reads the list above.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw std::runtime_error("libcurl: cannot start a session");
  CURL* c = curl.get();

  Set(curl_easy_setopt(c, CURLOPT_URL, url.c_str()));
  Set(curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str()));
  Set(curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get()));
  Set(curl_easy_setopt(c, CURLOPT_UPLOAD, 1L));
  Set(curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadMessage));
  Set(curl_easy_setopt(c, CURLOPT_READDATA, &upload));
  Set(curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size())));
  // Stops libcurl from using signals for timeouts, which matters in a process with other threads.
  Set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  // Seconds become milliseconds: 15 gives 15000.
  Set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout.count() * 1000)));
  Set(curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeout.count() * 1000)));
  Set(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText));
  // The debug callback is only called in verbose mode, so lastReply depends on this.
  Set(curl_easy_setopt(c, CURLOPT_VERBOSE, 1L));
  Set(curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Trace));
  Set(curl_easy_setopt(c, CURLOPT_DEBUGDATA, &lastReply));
  // Why: with "try", a server that offers no STARTTLS (or a man in the middle
  // who strips the offer) would receive the login in clear text; a login is
  // sent unencrypted only when the setting says "never".
  const bool loginNeedsTls = !s.user.empty() && s.tls == SmtpTls::IfOffered;
  // Required, or a user with IfOffered, gives CURLUSESSL_ALL; Never gives NONE, even with a user;
  // IfOffered without a user gives TRY.
  const long tls = s.tls == SmtpTls::Required || loginNeedsTls ? CURLUSESSL_ALL
                   : s.tls == SmtpTls::Never                   ? CURLUSESSL_NONE
                                                                : CURLUSESSL_TRY;
  Set(curl_easy_setopt(c, CURLOPT_USE_SSL, tls));
  // An empty caFile leaves libcurl's default certificate store.
  if (!s.caFile.empty()) Set(curl_easy_setopt(c, CURLOPT_CAINFO, s.caFile.c_str()));
  if (!s.user.empty()) {
    Set(curl_easy_setopt(c, CURLOPT_USERNAME, s.user.c_str()));
    Set(curl_easy_setopt(c, CURLOPT_PASSWORD, s.password.c_str()));
    // Limits authentication to the LOGIN mechanism.
    Set(curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN"));
  }

  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    std::string text = "SMTP " + s.host + ":" + std::to_string(s.port) + ": " +
                       (errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(rc)));
    if (!lastReply.empty()) text += " (сервер: " + lastReply + ")";
    // The hint is added only when the tightened TLS rule caused the failure.
    if (loginNeedsTls && rc == CURLE_USE_SSL_FAILED)
      text += "; вход с именем пользователя выполняется только по TLS, а сервер не предлагает STARTTLS "
              "(VESK_SMTP_TLS=never разрешает передать пароль без шифрования)";
    throw std::runtime_error(text);
  }
  return lastReply;
}

}  // namespace vesk::external
