/*
 * Passes file paths from a sender to the user's host over a Unix datagram socket. Both ends get
 * the socket's path from HandoffSocketPath, which checks the runtime folder's owner and mode and
 * then appends the fixed prefix and the login name. SendToHandoff sends one datagram from an
 * unbound socket without waiting. XmlHandoffReceiver binds the path, replacing a stale socket file
 * only after a probe finds no listener, and its Dispatch drains every queued datagram after one
 * poll. kHandoffMaxPath bounds the message on both ends.
 */
#include "calc/xml_handoff.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace vesk::calc {

namespace {

constexpr const char* kSocketPrefix = "gqqu_ydhhgdbzfzq_55oetc5503ev_";

// Reads errno at the time of the throw, so callers that ran other calls after the failure restore
// errno first.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string LoginName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    throw std::runtime_error("имя пользователя не определено");
  std::string name = found->pw_name;
  // Cut to 255 bytes. The full socket path is still checked against the address size by
  // HandoffSocketPath.
  if (name.size() > 255) name.resize(255);
  return name;
}

// Why checked: a folder others can enter would let them read the paths or
// put a socket of their own in the host's place.
std::string RuntimeFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (folder == nullptr || *folder == '\0') throw std::runtime_error("XDG_RUNTIME_DIR не задан");
  struct stat st{};
  if (stat(folder, &st) != 0) Fail(std::string("папка ") + folder);
  if (!S_ISDIR(st.st_mode)) throw std::runtime_error(std::string("XDG_RUNTIME_DIR не папка: ") + folder);
  // Any group or other permission bit is refused: 0700 passes, 0750 is refused.
  if (st.st_uid != geteuid() || (st.st_mode & 077) != 0)
    throw std::runtime_error(std::string("папка ") + folder + " не принадлежит только пользователю");
  return folder;
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies the terminating zero too. The path always comes from HandoffSocketPath, which has
  // already checked that it fits.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

}  // namespace

std::string HandoffSocketPath() {
  const std::string path = RuntimeFolder() + "/" + kSocketPrefix + LoginName();
  // ">=" leaves room for the terminating zero in sun_path.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path))
    throw std::runtime_error("путь сокета длиннее допустимого: " + path);
  return path;
}

bool SendToHandoff(const std::string& path) {
  if (path.size() > kHandoffMaxPath)
    throw std::runtime_error("путь длиннее " + std::to_string(kHandoffMaxPath) + " байт");
  const sockaddr_un address = Address(HandoffSocketPath());
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  const ssize_t sent = sendto(fd, path.data(), path.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Saved before close(), which may change errno.
  const int error = errno;
  close(fd);
  if (sent >= 0) return true;
  // ENOENT means no socket file exists; ECONNREFUSED means a file is left but nothing is bound to
  // it.
  if (error == ENOENT || error == ECONNREFUSED) return false;  // no host is running
  errno = error;
  // Because of MSG_DONTWAIT, a full receive queue fails at once instead of blocking.
  if (error == EAGAIN || error == EWOULDBLOCK) Fail("хост сейчас не принимает сообщения");
  Fail("отправка пути хосту");
}

XmlHandoffReceiver::XmlHandoffReceiver() : path_(HandoffSocketPath()) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) Fail("socket");
  const sockaddr_un address = Address(path_);
  const auto* raw = reinterpret_cast<const sockaddr*>(&address);
  if (bind(fd_, raw, sizeof address) != 0) {
    const int error = errno;
    // A socket file left by a host that ended is replaced; a live one is not.
    const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The connect succeeds only while some process is bound to the path, so a left-over file
    // counts as not alive.
    const bool alive = error == EADDRINUSE && probe >= 0 && connect(probe, raw, sizeof address) == 0;
    if (probe >= 0) close(probe);
    // Gives up on a bind error other than EADDRINUSE, a live owner, a failed unlink or a failed
    // second bind.
    if (error != EADDRINUSE || alive || unlink(path_.c_str()) != 0 || bind(fd_, raw, sizeof address) != 0) {
      close(fd_);
      // For a failed unlink or rebind, the message carries the first bind's error.
      errno = alive ? EADDRINUSE : error;
      Fail("сокет " + path_ + (alive ? " занят другим хостом" : ""));
    }
  }
  // Makes the socket file readable and writable by its owner only.
  chmod(path_.c_str(), 0600);
}

XmlHandoffReceiver::~XmlHandoffReceiver() {
  close(fd_);
  // Removing the file makes later senders get ENOENT and return false.
  unlink(path_.c_str());
}

int XmlHandoffReceiver::Dispatch(std::chrono::milliseconds wait,
                                 const std::function<void(const std::string& path)>& onPath) {
  pollfd ready{fd_, POLLIN, 0};
  // A timeout and a poll error both return 0 handed; a wait of 0 ms does not block.
  if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return 0;
  int handed = 0;
  // One byte more than the limit. With MSG_TRUNC, Linux returns a datagram's full length, so an
  // oversized one shows as got > kHandoffMaxPath.
  std::vector<char> buffer(kHandoffMaxPath + 1);
  for (;;) {
    const ssize_t got = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0) {
      // The queue is empty, so every waiting path has been handed.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return handed;
      if (errno == EINTR) continue;
      Fail("приём пути");
    }
    // An oversized datagram is dropped and not counted.
    if (static_cast<std::size_t>(got) > kHandoffMaxPath) continue;  // not a path any sender makes
    onPath(std::string(buffer.data(), static_cast<std::size_t>(got)));
    ++handed;
  }
}

}  // namespace vesk::calc
