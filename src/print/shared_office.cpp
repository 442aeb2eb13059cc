#include "print/shared_office.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "print/office_server_py.h"
#include "rtl/settings.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vesk::print {

namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed with the object.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

struct ProcessSide {
  std::mutex lock;
  Fd clients;  // held shared while this process may still convert
};

ProcessSide& Side() {
  static ProcessSide side;
  return side;
}

// The runtime folder, made when missing; refused unless it is a real folder of
// this user that nobody else may enter (its socket drives a LibreOffice that
// reads and writes the user's files).
fs::path RuntimeFolder() {
  std::string folder = rtl::Setting("VESK_OFFICE_DIR", "");
  if (folder.empty()) {
    const std::string runtime = rtl::Setting("XDG_RUNTIME_DIR", "");
    folder = !runtime.empty() && fs::is_directory(runtime) ? runtime + "/vesk-office"
                                                            : "/tmp/vesk-office-" + std::to_string(::geteuid());
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot make the folder " + folder + ": " + std::strerror(errno));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0)
    throw std::runtime_error("the folder " + folder + " is not this user's alone (0700)");
  return folder;
}

Fd OpenLockFile(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.Valid()) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  return fd;
}

void Flock(const Fd& fd, int operation) {
  while (::flock(fd.Get(), operation) != 0)
    if (errno != EINTR) throw std::runtime_error(std::string("cannot lock: ") + std::strerror(errno));
}

// The socket's name carries the server script's digest: processes of another
// build never talk to a server of a different protocol.
std::string SocketName() {
  static const std::string name = [] {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char* c = kOfficeServerPy; *c != 0; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    return std::string("office-") + hex + ".sock";
  }();
  return name;
}

// A connection to the server, or none when no server listens.
Fd Connect(const fs::path& folder) {
  const std::string path = (folder / SocketName()).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) throw std::runtime_error("the folder " + folder.string() + " has too long a name");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return Fd();
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return Fd();
  // Only a server of this user is spoken to.
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) return Fd();
  return fd;
}

int PeerPid(const Fd& fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
}

// Reads up to a newline, until `deadline`; false when the time ran out.
bool ReadLine(const Fd& fd, std::string& line, Clock::time_point deadline) {
  line.clear();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) return true;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd.Get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // ended: what came is the answer
    line.append(buffer, static_cast<std::size_t>(n));
    if (const auto end = line.find('\n'); end != std::string::npos) {
      line.resize(end);
      return true;
    }
    if (line.size() > 65536) return true;
  }
}

std::chrono::seconds Timeout() { return std::chrono::seconds(rtl::SettingInt("VESK_SOFFICE_TIMEOUT_S", 120)); }

// Starts the server unless another process did meanwhile; throws with the
// reason it could not start.
void StartServer(const fs::path& folder) {
  const Fd starting = OpenLockFile(folder / "start.lock");
  Flock(starting, LOCK_EX);
  if (Connect(folder).Valid()) return;
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) throw std::runtime_error("cannot start the shared LibreOffice: no pipe");
  Fd statusRead(status[0]), statusWrite(status[1]);
  const std::string python = rtl::Setting("VESK_PYTHON", "/usr/bin/python3");
  std::vector<std::string> args = {python,
                                   "-c",
                                   kOfficeServerPy,
                                   folder.string(),
                                   SocketName(),
                                   rtl::Setting("VESK_SOFFICE", "soffice"),
                                   std::to_string(rtl::SettingInt("VESK_OFFICE_IDLE_S", 600)),
                                   std::to_string(Timeout().count())};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, statusWrite.Get(), 3);
  // The server outlives this process: it keeps nothing of it open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + python + " for the shared LibreOffice: " + std::strerror(rc));
  statusWrite.Reset();
  int ignored = 0;
  ::waitpid(pid, &ignored, 0);  // it forks the server off and ends at once
  std::string line;
  // The server gives up itself after the timeout; a little more for its report.
  if (!ReadLine(statusRead, line, Clock::now() + Timeout() + std::chrono::seconds(20)))
    throw std::runtime_error("the shared LibreOffice did not report its start");
  if (line != "ready")
    throw std::runtime_error(line.empty() ? "the shared LibreOffice ended at its start"
                                          : line.substr(line.rfind("error: ", 0) == 0 ? 7 : 0));
}

bool SendAll(const Fd& fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd.Get(), data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool ConvertOnSharedOffice(const std::string& source, const std::string& format, const std::string& target,
                           std::string& why) {
  if (rtl::Setting("VESK_OFFICE_INSTANCE", "shared") == "none") {
    why = "the shared LibreOffice is turned off";
    return false;
  }
  ProcessSide& side = Side();
  const std::lock_guard<std::mutex> guard(side.lock);
  fs::path folder;
  try {
    folder = RuntimeFolder();
    if (!side.clients.Valid()) {
      Fd clients = OpenLockFile(folder / "clients.lock");
      Flock(clients, LOCK_SH);
      side.clients = std::move(clients);
    }
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  const std::string request = format + '\0' + source + '\0' + target + '\0';
  // A server may end between the connect and the answer (idle, or it died):
  // then once more with a new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Fd connection = Connect(folder);
    if (!connection.Valid()) {
      try {
        StartServer(folder);
      } catch (const std::exception& e) {
        why = e.what();
        return false;
      }
      connection = Connect(folder);
      if (!connection.Valid()) continue;
    }
    if (!SendAll(connection, request)) continue;
    std::string answer;
    if (!ReadLine(connection, answer, Clock::now() + Timeout())) {
      // Hung: the server's process group is its LibreOffice too; then its profile goes.
      if (const int pid = PeerPid(connection); pid > 0) {
        ::kill(-pid, SIGKILL);
        std::error_code ec;
        const std::string prefix = "profile-" + std::to_string(pid) + "-";
        for (const auto& entry : fs::directory_iterator(folder, ec))
          if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove_all(entry.path(), ec);
      }
      throw std::runtime_error("the shared LibreOffice did not finish converting " + fs::path(source).filename().string() +
                               " in time");
    }
    if (answer.empty()) continue;
    if (answer == "ok") {
      if (!fs::exists(target)) throw std::runtime_error("LibreOffice could not convert " + fs::path(source).filename().string() + " to " + format);
      return true;
    }
    throw std::runtime_error(answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer);
  }
  why = "the shared LibreOffice ended twice while converting";
  return false;
}

int SharedOfficePid() {
  try {
    const Fd connection = Connect(RuntimeFolder());
    return connection.Valid() ? PeerPid(connection) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void ReleaseSharedOffice() {
  ProcessSide& side = Side();
  const std::lock_guard<std::mutex> guard(side.lock);
  side.clients.Reset();
}

}  // namespace vesk::print
