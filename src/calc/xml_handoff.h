#pragma once

/// @file
/// Handing an XML file to the running host application of the same user: a
/// Unix datagram socket in the user's runtime folder ($XDG_RUNTIME_DIR, a
/// folder only the user can enter), named "gqqu_ydhhgdbzfzq_55oetc5503ev_" +
/// the login name. Each message is one file path, without a terminating zero.
///
///   vesk::calc::XmlHandoffReceiver receiver;          // in the host
///   // poll receiver.Descriptor() in the event loop, then:
///   receiver.Dispatch(std::chrono::milliseconds(0),
///                     [](const std::string& path) { /* analyse and load */ });

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace vesk::calc {

/// The longest path a message carries (the system's path limit).
inline constexpr std::size_t kHandoffMaxPath = 4096;

/// The socket's path for the current user. Throws std::runtime_error when
/// $XDG_RUNTIME_DIR is unset, not a folder, not the user's own or open to
/// others, or when the path does not fit a socket address.
std::string HandoffSocketPath();

/// Sends `path` to the user's host. Returns false (and throws nothing) when no
/// host listens; throws std::runtime_error on a path longer than
/// kHandoffMaxPath, an unsafe runtime folder, or a host that takes no more
/// messages now (the send never waits).
bool SendToHandoff(const std::string& path);

/// The host's end: binds the socket (replacing a stale one; a socket another
/// host still listens on is refused) and removes it on destruction.
class XmlHandoffReceiver {
 public:
  XmlHandoffReceiver();  ///< throws std::runtime_error
  ~XmlHandoffReceiver();
  XmlHandoffReceiver(const XmlHandoffReceiver&) = delete;
  XmlHandoffReceiver& operator=(const XmlHandoffReceiver&) = delete;

  /// For the host's event loop: readable when a message waits.
  int Descriptor() const { return fd_; }
  /// The socket's path.
  const std::string& Path() const { return path_; }

  /// Waits up to `wait` for the first message, then hands every waiting path
  /// to `onPath`; returns how many were handed.
  int Dispatch(std::chrono::milliseconds wait, const std::function<void(const std::string& path)>& onPath);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vesk::calc
