/*
 * Implements the capture facility on Video4Linux2 through libv4l2. V4l2Facility scans /dev for
 * numbered video nodes and keeps up to kMaxDrivers of them that report capture and streaming as
 * probes. Connect reopens the probe at an index as a V4l2Device. The device reads and sets its
 * format through VIDIOC_G_FMT and VIDIOC_S_FMT, and lists YUYV and MJPEG discrete sizes plus
 * integer, boolean and menu controls. StartStreaming requests, maps and queues buffers and turns
 * the stream on. NextFrame polls, dequeues one buffer, converts it and requeues it. StopStreaming
 * turns the stream off and releases the buffers.
 */
#include "capture/v4l2_capture.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "capture/frame_conversion.h"
#include "capture/jpeg_codec.h"

namespace vesk::capture {

namespace {

// Takes the lowest byte first, the order V4L2 four-character codes are packed in, so the YUYV code
// yields "YUYV".
std::string FourCc(std::uint32_t code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
  return s;
}

// An ioctl retried while a signal interrupts it; false with errno set on failure.
bool Ioctl(int fd, unsigned long request, void* arg) {
  int r;
  do {
    r = v4l2_ioctl(fd, request, arg);
  } while (r == -1 && errno == EINTR);
  return r != -1;
}

// Owns a descriptor from v4l2_open and closes it with v4l2_close. A negative value is never
// closed, and copying is deleted so only one owner closes it.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) v4l2_close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The capture nodes in /dev, in the order of their numbers.
std::vector<std::string> CaptureNodes() {
  // Pairs are sorted by number, so /dev/video10 comes after /dev/video2 rather than in name order.
  std::vector<std::pair<int, std::string>> nodes;
  // Passing an error_code keeps a missing or unreadable /dev from throwing; the loop then sees no
  // entries and the list is empty.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("video", 0) != 0) continue;
    const std::string digits = name.substr(5);
    // Names such as "video" alone or "video-x" are skipped; only "video" followed by digits
    // counts.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    nodes.emplace_back(std::stoi(digits), entry.path().string());
  }
  std::sort(nodes.begin(), nodes.end());
  std::vector<std::string> paths;
  for (auto& n : nodes) paths.push_back(std::move(n.second));
  return paths;
}

// The node path is kept next to the listed info so that Connect can map a list index back to its
// node.
struct Probe {
  std::string path;
  DriverInfo info;
};

bool CanCapture(const v4l2_capability& caps) {
  // When DEVICE_CAPS is set, device_caps describes this node alone; otherwise the device-wide
  // capabilities are used.
  const std::uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  return (c & V4L2_CAP_VIDEO_CAPTURE) && (c & V4L2_CAP_STREAMING);
}

class V4l2Device : public CaptureDevice {
 public:
  V4l2Device(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  // Stops streaming in the destructor body, so buffers are unmapped and released while fd_ is
  // still open; members are destroyed only after the body.
  ~V4l2Device() override { StopStreaming(); }

  bool CaptureInitialized() const override {
    v4l2_pix_format pix{};
    // True only when the format can be read and reports a nonzero width and height.
    return ReadFormat(pix);
  }

  FrameSize ImageSize() const override {
    v4l2_pix_format pix{};
    if (!ReadFormat(pix)) return {};
    return {static_cast<int>(pix.width), static_cast<int>(pix.height)};
  }

  std::vector<std::uint8_t> VideoFormat() const override {
    v4l2_pix_format pix{};
    if (!ReadFormat(pix)) return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pix);
    // The format block is the raw bytes of v4l2_pix_format, and SetVideoFormat accepts exactly
    // that size back.
    return {bytes, bytes + sizeof pix};
  }

  bool SetVideoFormat(std::span<const std::uint8_t> block) override {
    if (block.size() != sizeof(v4l2_pix_format)) return false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    std::memcpy(&fmt.fmt.pix, block.data(), sizeof(v4l2_pix_format));
    // Streaming is stopped around S_FMT and restarted afterwards only if it was on; a failing
    // restart throws from StartStreaming.
    const bool streaming = streaming_;
    StopStreaming();
    const bool ok = Ioctl(fd_.get(), VIDIOC_S_FMT, &fmt);
    if (streaming) StartStreaming();
    return ok;
  }

  std::vector<std::uint8_t> FormatBlock(const FormatChoice& choice) const override {
    v4l2_pix_format pix{};
    // The result is ignored: if the read fails, the fields left unset stay zero.
    ReadFormat(pix);
    pix.width = static_cast<std::uint32_t>(choice.width);
    pix.height = static_cast<std::uint32_t>(choice.height);
    pix.pixelformat = choice.pixelFormat;
    // Cleared so that the driver computes line and image sizes for the new dimensions instead of
    // keeping the old ones.
    pix.bytesperline = 0;
    pix.sizeimage = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pix);
    return {bytes, bytes + sizeof pix};
  }

  std::vector<FormatChoice> Formats() const override {
    std::vector<FormatChoice> out;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; Ioctl(fd_.get(), VIDIOC_ENUM_FMT, &desc); ++desc.index) {
      // Only YUYV and MJPEG are offered, two of the formats NextFrame converts.
      if (desc.pixelformat != V4L2_PIX_FMT_YUYV && desc.pixelformat != V4L2_PIX_FMT_MJPEG) continue;
      v4l2_frmsizeenum size{};
      size.pixel_format = desc.pixelformat;
      for (size.index = 0; Ioctl(fd_.get(), VIDIOC_ENUM_FRAMESIZES, &size); ++size.index) {
        // Enumeration ends at the first non-discrete entry, so a stepwise or continuous device
        // offers no sizes for that format.
        if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
        FormatChoice c;
        c.pixelFormat = desc.pixelformat;
        c.width = static_cast<int>(size.discrete.width);
        c.height = static_cast<int>(size.discrete.height);
        c.description = FourCc(desc.pixelformat) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
        out.push_back(std::move(c));
      }
    }
    return out;
  }

  std::vector<DeviceControl> Controls() const override {
    std::vector<DeviceControl> out;
    v4l2_queryctrl q{};
    // NEXT_CTRL with id 0 asks for the first control. Each round ORs the flag onto the returned id
    // to ask for the one after it, until the ioctl fails.
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (Ioctl(fd_.get(), VIDIOC_QUERYCTRL, &q)) {
      if (!(q.flags & V4L2_CTRL_FLAG_DISABLED) &&
          (q.type == V4L2_CTRL_TYPE_INTEGER || q.type == V4L2_CTRL_TYPE_BOOLEAN || q.type == V4L2_CTRL_TYPE_MENU)) {
        v4l2_control value{};
        value.id = q.id;
        // The result is ignored: a control whose value cannot be read is listed with value 0.
        Ioctl(fd_.get(), VIDIOC_G_CTRL, &value);
        // The step is raised to at least 1.
        out.push_back({q.id, reinterpret_cast<const char*>(q.name), q.minimum, q.maximum, std::max(1, q.step),
                       q.default_value, value.value});
      }
      q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return out;
  }

  bool SetControl(std::uint32_t id, int value) override {
    v4l2_control c{};
    c.id = id;
    c.value = value;
    return Ioctl(fd_.get(), VIDIOC_S_CTRL, &c);
  }

  // The interval is ignored; frames come as the driver delivers them and PollFrame picks them up.
  void StartPreview(std::chrono::milliseconds) override { StartStreaming(); }
  void StopPreview() override { StopStreaming(); }

  std::optional<Frame> PollFrame() override {
    if (!streaming_) return std::nullopt;
    // A zero timeout makes poll return at once, so no frame ready gives nullopt.
    return NextFrame(std::chrono::milliseconds(0));
  }

  Frame GrabFrame(std::chrono::milliseconds timeout) override {
    // Starts streaming if it is not running, and stops it afterwards even when a preview had been
    // running.
    StartStreaming();
    std::optional<Frame> frame = NextFrame(timeout);
    StopStreaming();
    if (!frame) throw CaptureError("камера " + path_ + " не ответила за " + std::to_string(timeout.count()) + " мс");
    return std::move(*frame);
  }

 private:
  struct Buffer {
    // MAP_FAILED marks a buffer that was never mapped, which ReleaseBuffers skips.
    void* start = MAP_FAILED;
    std::size_t length = 0;
  };

  bool ReadFormat(v4l2_pix_format& pix) const {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!Ioctl(fd_.get(), VIDIOC_G_FMT, &fmt)) return false;
    pix = fmt.fmt.pix;
    // A zero width or height counts as failure, the same as a failing ioctl.
    return pix.width > 0 && pix.height > 0;
  }

  void StartStreaming() {
    if (streaming_) return;
    v4l2_requestbuffers req{};
    // Four buffers are asked for; the driver writes back how many it granted, and zero is treated
    // as failure.
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (!Ioctl(fd_.get(), VIDIOC_REQBUFS, &req) || req.count == 0)
      throw CaptureError("камера " + path_ + " не выделила буферы: " + std::strerror(errno));
    for (std::uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      buf.index = i;
      // A QUERYBUF or mmap failure stops the loop. Buffers mapped so far are kept, and streaming
      // goes ahead with fewer of them.
      if (!Ioctl(fd_.get(), VIDIOC_QUERYBUF, &buf)) break;
      Buffer b;
      b.length = buf.length;
      b.start = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(), buf.m.offset);
      if (b.start == MAP_FAILED) break;
      buffers_.push_back(b);
      Ioctl(fd_.get(), VIDIOC_QBUF, &buf);
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (buffers_.empty() || !Ioctl(fd_.get(), VIDIOC_STREAMON, &type)) {
      ReleaseBuffers();
      throw CaptureError("камера " + path_ + " не начала съемку: " + std::strerror(errno));
    }
    streaming_ = true;
  }

  void StopStreaming() {
    if (!streaming_) return;
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Ioctl(fd_.get(), VIDIOC_STREAMOFF, &type);
    ReleaseBuffers();
    streaming_ = false;
  }

  // Unmaps every mapped buffer, then a REQBUFS with count 0 frees the driver's buffers, so the
  // next StartStreaming starts from nothing.
  void ReleaseBuffers() {
    for (Buffer& b : buffers_)
      if (b.start != MAP_FAILED) v4l2_munmap(b.start, b.length);
    buffers_.clear();
    v4l2_requestbuffers req{};
    req.count = 0;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    Ioctl(fd_.get(), VIDIOC_REQBUFS, &req);
  }

  std::optional<Frame> NextFrame(std::chrono::milliseconds timeout) {
    // The node was opened O_NONBLOCK, so poll does the waiting and DQBUF then finds a filled
    // buffer.
    pollfd p{fd_.get(), POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (r == -1 && errno == EINTR);
    // A timeout (r == 0) or a poll error both give nullopt.
    if (r <= 0) return std::nullopt;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (!Ioctl(fd_.get(), VIDIOC_DQBUF, &buf)) return std::nullopt;
    // The destructor hands the buffer back to the driver on every exit after DQBUF, including a
    // throw from decoding. The buffer is requeued only after its bytes have been converted.
    struct Requeue {
      int fd;
      v4l2_buffer* buf;
      ~Requeue() { Ioctl(fd, VIDIOC_QBUF, buf); }
    } requeue{fd_.get(), &buf};
    if (buf.index >= buffers_.size()) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(buffers_[buf.index].start);
    // bytesused is capped at the mapped length so the span cannot reach past the mapping.
    const std::span<const std::uint8_t> bytes(data, std::min<std::size_t>(buf.bytesused, buffers_[buf.index].length));
    v4l2_pix_format pix{};
    // The format is read for each frame, so a format change is picked up by the next frame.
    if (!ReadFormat(pix)) return std::nullopt;
    Frame frame;
    if (pix.pixelformat == V4L2_PIX_FMT_MJPEG || pix.pixelformat == V4L2_PIX_FMT_JPEG)
      frame = DecodeJpeg(bytes, "кадр камеры");
    else if (pix.pixelformat == V4L2_PIX_FMT_YUYV)
      YuyvToRgb(bytes, static_cast<int>(pix.width), static_cast<int>(pix.height), frame);
    else
      throw CaptureError("формат кадра " + FourCc(pix.pixelformat) + " не поддерживается: выберите YUYV или MJPEG");
    return frame;
  }

  std::string path_;
  Fd fd_;
  std::vector<Buffer> buffers_;
  bool streaming_ = false;
};

class V4l2Facility : public CaptureFacility {
 public:
  std::vector<DriverInfo> Drivers() override {
    // Cleared on every call, so Connect's indices always refer to the latest scan.
    probes_.clear();
    for (const std::string& path : CaptureNodes()) {
      if (static_cast<int>(probes_.size()) == kMaxDrivers) break;
      // Opened only to query the capabilities; Fd closes it at the end of the iteration.
      Fd fd(v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK));
      if (fd.get() < 0) continue;
      v4l2_capability caps{};
      if (!Ioctl(fd.get(), VIDIOC_QUERYCAP, &caps) || !CanCapture(caps)) continue;
      // Unpacks the kernel's version triple. For example, 0x050F02 gives 5, 15 and 2, so the text
      // becomes "driver 5.15.2".
      const std::uint32_t v = caps.version;
      probes_.push_back({path,
                         {reinterpret_cast<const char*>(caps.card),
                          std::string(reinterpret_cast<const char*>(caps.driver)) + " " + std::to_string(v >> 16) +
                              "." + std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF)}});
    }
    std::vector<DriverInfo> out;
    for (const Probe& p : probes_) out.push_back(p.info);
    return out;
  }

  std::unique_ptr<CaptureDevice> Connect(int index) override {
    // A Connect with no earlier listing scans first, so the index means the same as in a fresh
    // Drivers list.
    if (probes_.empty()) Drivers();
    if (index < 0 || index >= static_cast<int>(probes_.size())) return nullptr;
    const std::string& path = probes_[static_cast<std::size_t>(index)].path;
    // The node is reopened here; if it has disappeared since the probe, the open fails and nullptr
    // is returned.
    const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) return nullptr;
    return std::make_unique<V4l2Device>(path, fd);
  }

 private:
  std::vector<Probe> probes_;
};

}  // namespace

std::unique_ptr<CaptureFacility> MakeV4l2Facility() { return std::make_unique<V4l2Facility>(); }

}  // namespace vesk::capture
