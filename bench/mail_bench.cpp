// E-mail: assembling the MIME message of a 10 MB attachment, and sending it
// through libcurl to a minimal SMTP sink that this program runs on loopback
// (a thread that answers every command with success and swallows the data).

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "external/mime_message.h"
#include "external/smtp_client.h"

namespace {

constexpr std::size_t kAttachmentSize = 10 * 1024 * 1024;

vesk::external::MailMessage TenMegabyteMessage() {
  vesk::external::MailMessage m;
  m.from = "robot@site.ru";
  m.to = {"a@site.ru"};
  m.subject = "Отчёт за месяц";
  m.htmlBody = "<p>Отчёт во вложении.</p>";
  std::string bytes(kAttachmentSize, '\0');
  // Fills the attachment with bytes that vary by position. For i = 1 the value is 2654435761 >> 13
  // = 324027, whose low byte is 187.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  m.attachments.push_back({"отчёт.bin", std::move(bytes)});
  return m;
}

void BM_AssembleMime10MB(benchmark::State& state) {
  // The message is built before the loop, so only AssembleMime is timed.
  const auto message = TenMegabyteMessage();
  for (auto _ : state) {
    std::string mime = vesk::external::AssembleMime(message);
    benchmark::DoNotOptimize(mime.data());
  }
  // The byte count is the raw attachment size, not the length of the assembled MIME text.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kAttachmentSize);
}
BENCHMARK(BM_AssembleMime10MB)->Unit(benchmark::kMillisecond);

// The sink: one session at a time, every command answered, the data read up
// to the terminating "<CRLF>.<CRLF>".
class SmtpSink {
 public:
  SmtpSink() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address has port 0, so the system picks a free port, which getsockname then reads
    // back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listener_, 4);
    // The thread starts only after listen, so its first accept has a listening socket.
    thread_ = std::thread([this] { Serve(); });
  }
  ~SmtpSink() {
    // Shutting down the listener makes the blocked accept fail, so Serve returns. join then also
    // waits for any session still open.
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int Port() const { return port_; }

 private:
  // The result of write is thrown away; the negation silences the unused-result warning.
  static void Say(int fd, const char* line) { (void)!::write(fd, line, std::strlen(line)); }

  void Session(int fd) {
    Say(fd, "220 sink\r\n");
    std::string pending;
    std::vector<char> buffer(1 << 20);
    bool inData = false;
    std::string tail;  // the last bytes of the data, for the terminator across reads
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n <= 0) return;
      if (inData) {
        // Only the last five bytes are kept from read to read, so a terminator split across reads
        // still matches, e.g. "\r\n." followed by "\r\n". It is checked only at the end of each
        // read.
        tail.append(buffer.data() + std::max<ssize_t>(0, n - 5), buffer.data() + n);
        if (tail.size() > 5) tail.erase(0, tail.size() - 5);
        if (tail == "\r\n.\r\n") {
          inData = false;
          tail.clear();
          Say(fd, "250 queued\r\n");
        }
        continue;
      }
      pending.append(buffer.data(), static_cast<std::size_t>(n));
      // Each complete CRLF line is dispatched on its first four bytes. Any other command, such as
      // MAIL or RCPT, gets 250 ok.
      for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string command = pending.substr(0, 4);
        pending.erase(0, end + 2);
        if (command == "EHLO" || command == "HELO") {
          Say(fd, "250 sink\r\n");
        } else if (command == "DATA") {
          Say(fd, "354 go on\r\n");
          inData = true;
          // The tail starts with the CRLF that ended the DATA line, so an empty message sent as
          // ".\r\n" alone still matches the terminator.
          tail = "\r\n";
        } else if (command == "QUIT") {
          Say(fd, "221 bye\r\n");
          return;
        } else {
          Say(fd, "250 ok\r\n");
        }
      }
    }
  }

  // Connections are served one after another, and stop_ is checked only between sessions.
  void Serve() {
    while (!stop_) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      Session(fd);
      ::close(fd);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_SendToSmtpSink10MB(benchmark::State& state) {
  SmtpSink sink;
  // The sink and the MIME text are made once per benchmark run, so each iteration times a single
  // SMTP session.
  const std::string mime = vesk::external::AssembleMime(TenMegabyteMessage());
  vesk::external::SmtpSession session;
  session.host = "127.0.0.1";
  session.port = sink.Port();
  session.envelopeFrom = "robot@site.ru";
  session.recipients = {"a@site.ru"};
  session.tls = vesk::external::SmtpTls::Never;
  for (auto _ : state) {
    const std::string answer = vesk::external::SendSmtp(session, mime);
    // "250 queued" is the sink's reply once the end of the data has been read.
    if (answer != "250 queued") state.SkipWithError(("unexpected answer: " + answer).c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kAttachmentSize);
}
BENCHMARK(BM_SendToSmtpSink10MB)->Unit(benchmark::kMillisecond);

}  // namespace
