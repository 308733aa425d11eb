/*
 * Captures video from a V4L2 device through libv4l2 and hands out frames as BGR pictures. Open
 * checks the device node, agrees a format, maps a set of driver buffers, queues them and starts
 * streaming; a later step relies on the state the earlier ones left in the members. Read then
 * calls DequeueInto, which waits for a filled buffer, copies its picture out and gives the buffer
 * back to the driver. Failures in Open after the descriptor exists go through Refuse, which calls
 * Close, so a half-finished Open leaves nothing mapped or open.
 */
#include "engine/tracking/V4l2Webcam.h"

#include <libv4l2.h>
#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace Engine {
namespace {

// Retried on EINTR, as every V4L2 example does: a signal must not look like a device error.
// Through libv4l2 unless `call` says otherwise (before libv4l2 has taken the device over).
int Control(int fd, unsigned long request, void* argument,
            int (*call)(int, unsigned long, ...) = v4l2_ioctl) {
    int result;
    do {
        result = call(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

constexpr int kBufferCount = 4;
// Used twice: as the longest single wait for a frame, and to bound how many damaged frames Read
// skips.
constexpr int kFrameTimeoutSeconds = 2;

} // namespace

V4l2Webcam::~V4l2Webcam() {
    Close();
}

// The error code comes in as an argument because Close makes system calls of its own, which could
// overwrite errno before the message is built.
Failure V4l2Webcam::Fail(const std::string& what, int code) {
    if (code == EBUSY) return Refuse(m_Device + " is busy: another program is using the camera");
    if (code == EACCES || code == EPERM)
        return Refuse(m_Device + ": permission denied (the user may need to be in the video group)");
    return Refuse(m_Device + ": " + what + ": " + std::strerror(code));
}

Failure V4l2Webcam::Refuse(std::string why) {
    Close();
    return Failure{std::move(why)};
}

// Width and height are only a request: the driver may settle on another size, and the members take
// what it reports back. Opening again first closes the device opened before.
Result<void> V4l2Webcam::Open(const std::string& device, int width, int height) {
    Close();
    m_Device = device;
    m_FrameRate = 30; // until this device says otherwise, not the rate of the one opened before
    struct stat info {};
    if (::stat(m_Device.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return Failure{m_Device + ": no such device (is the camera plugged in?)"};
        }
        return Fail("cannot look at it", errno);
    }
    if (!S_ISCHR(info.st_mode)) {
        return Failure{m_Device + " is not a video device"};
    }
    // With O_NONBLOCK, dequeuing a buffer reports EAGAIN instead of blocking, so the waiting
    // happens in select, where it has a time limit.
    m_Fd = ::open(m_Device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0) return Fail("cannot open it", errno);

    // Asked before libv4l2 takes the device over, which would complain on the console about
    // anything that is not a camera.
    v4l2_capability caps{};
    if (Control(m_Fd, VIDIOC_QUERYCAP, &caps, ::ioctl) != 0) {
        const int code = errno;
        if (code == ENOTTY || code == EINVAL) {
            return Refuse(m_Device + " is not a V4L2 video device");
        }
        return Fail("cannot ask what it is", code);
    }
    // One camera can expose several nodes. When the driver fills in device_caps, that field
    // describes this node alone, while capabilities covers the whole device.
    const std::uint32_t deviceCaps =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(deviceCaps & V4L2_CAP_VIDEO_CAPTURE)) {
        return Refuse(m_Device + " does not capture video (a metadata or output node of a camera, perhaps)");
    }
    if (!(deviceCaps & V4L2_CAP_STREAMING)) {
        return Refuse(m_Device + " has no usable format: it cannot stream frames");
    }
    if (v4l2_fd_open(m_Fd, 0) < 0) return Fail("libv4l2 cannot take it over", errno);
    // From here on the descriptor must be closed with v4l2_close; Close reads this flag to choose.
    m_Wrapped = true;

    // libv4l2 converts from the camera's own formats into either of these; a camera whose
    // formats it cannot convert keeps its own, which we cannot read.
    v4l2_format format{};
    for (const std::uint32_t wanted : {V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_RGB24}) {
        format = {};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<std::uint32_t>(width);
        format.fmt.pix.height = static_cast<std::uint32_t>(height);
        format.fmt.pix.pixelformat = wanted;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (Control(m_Fd, VIDIOC_S_FMT, &format) != 0) {
            if (errno == EBUSY) return Fail("cannot set its format", EBUSY);
            continue;
        }
        // A successful VIDIOC_S_FMT may still have put another pixel format in the structure, so
        // the answer is compared with what was asked.
        if (format.fmt.pix.pixelformat == wanted) break;
    }
    const std::uint32_t chosen = format.fmt.pix.pixelformat;
    if (chosen != V4L2_PIX_FMT_BGR24 && chosen != V4L2_PIX_FMT_RGB24) {
        return Refuse(m_Device + " has no usable format: none of its picture formats converts to RGB");
    }
    m_Rgb = chosen == V4L2_PIX_FMT_RGB24;
    m_FrameWidth = static_cast<int>(format.fmt.pix.width);
    m_FrameHeight = static_cast<int>(format.fmt.pix.height);
    // Rows may be padded, so the stride can exceed the pixel bytes. The lower bound covers a
    // driver that reports too little: 640 pixels need at least 1920 bytes.
    m_Stride = std::max<int>(static_cast<int>(format.fmt.pix.bytesperline), m_FrameWidth * 3);
    if (m_FrameWidth <= 0 || m_FrameHeight <= 0) {
        return Refuse(m_Device + " has no usable format: it offers a picture of no pixels");
    }

    v4l2_streamparm rate{};
    rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Control(m_Fd, VIDIOC_G_PARM, &rate) == 0 && rate.parm.capture.timeperframe.numerator > 0) {
        // The driver gives the time per frame, so the rate is its inverse: 1/30 s becomes 30. A
        // rate outside the accepted range leaves the default of 30.
        const double fps =
            double(rate.parm.capture.timeperframe.denominator) / rate.parm.capture.timeperframe.numerator;
        if (fps > 1 && fps < 241) m_FrameRate = fps;
    }

    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Control(m_Fd, VIDIOC_REQBUFS, &request) != 0) return Fail("cannot get frame buffers", errno);
    if (request.count == 0) {
        return Refuse(m_Device + ": the device gave no frame buffers");
    }
    // The driver may grant a different number of buffers than requested, so the loop follows the
    // count it wrote back.
    for (std::uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Control(m_Fd, VIDIOC_QUERYBUF, &buffer) != 0) return Fail("cannot get frame buffers", errno);
        void* start =
            v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, buffer.m.offset);
        if (start == MAP_FAILED) return Fail("cannot map its frame buffers", errno);
        // Recorded before it is queued, so that Close also unmaps this buffer if queuing fails.
        m_Buffers.push_back({start, buffer.length});
        if (Control(m_Fd, VIDIOC_QBUF, &buffer) != 0) return Fail("cannot queue a frame buffer", errno);
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Control(m_Fd, VIDIOC_STREAMON, &type) != 0) return Fail("cannot start streaming", errno);
    m_Streaming = true;
    return {};
}

bool V4l2Webcam::DequeueInto(cv::Mat& bgr) {
    v4l2_buffer buffer{};
    for (;;) {
        // select changes both the set and, on Linux, the timeout, so they are rebuilt on each
        // pass. An interrupted wait therefore starts again with the full two seconds.
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(m_Fd, &ready);
        timeval timeout{kFrameTimeoutSeconds, 0};
        const int waited = ::select(m_Fd + 1, &ready, nullptr, nullptr, &timeout);
        if (waited < 0 && errno == EINTR) continue;
        if (waited <= 0) return false; // an error, or a camera that stopped sending
        buffer = {};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (Control(m_Fd, VIDIOC_DQBUF, &buffer) == 0) break;
        // EAGAIN means no buffer was ready after all, so the loop goes back to waiting.
        if (errno != EAGAIN) return false;
    }
    // The last row needs no padding after it. At 640x480 with a stride of 2048 that is 2048 * 479
    // + 1920 = 982912 bytes, not 983040.
    const std::size_t needed =
        static_cast<std::size_t>(m_Stride) * (m_FrameHeight - 1) + std::size_t(m_FrameWidth) * 3;
    const bool whole = buffer.index < m_Buffers.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR) &&
                       buffer.bytesused >= needed;
    if (whole) {
        // The view borrows the mapped buffer without copying. The pixels must be copied into bgr
        // before the buffer is queued again, since the driver may then overwrite them.
        const cv::Mat view(m_FrameHeight, m_FrameWidth, CV_8UC3, m_Buffers[buffer.index].start,
                           static_cast<std::size_t>(m_Stride));
        if (m_Rgb)
            cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
        else
            view.copyTo(bgr);
    }
    // Damaged buffers go back as well; otherwise each one would shrink the queue until the driver
    // had none left to fill.
    if (Control(m_Fd, VIDIOC_QBUF, &buffer) != 0) return false;
    // An empty picture with a true result tells Read to try again, and keeps an older picture in
    // bgr from passing as a new one.
    if (!whole) bgr.release();
    return true;
}

bool V4l2Webcam::Read(cv::Mat& bgr) {
    if (m_Fd < 0 || !m_Streaming) return false;
    // A damaged frame now and then (a USB hiccup) is skipped; a camera sending nothing else is not.
    for (int attempt = 0; attempt < kFrameTimeoutSeconds * 30; ++attempt) {
        if (!DequeueInto(bgr)) return false;
        if (!bgr.empty()) return true;
    }
    // Reached after 60 damaged frames in a row, about two seconds at 30 frames per second.
    return false;
}

// May be called at any time and repeatedly, as a negative descriptor means there is nothing to
// undo. The order mirrors Open in reverse: stop streaming, unmap the buffers, then close the
// descriptor that the first two steps still need.
void V4l2Webcam::Close() {
    if (m_Fd < 0) return;
    if (m_Streaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Control(m_Fd, VIDIOC_STREAMOFF, &type);
        m_Streaming = false;
    }
    for (const Buffer& buffer : m_Buffers)
        v4l2_munmap(buffer.start, buffer.length);
    m_Buffers.clear();
    if (m_Wrapped)
        v4l2_close(m_Fd);
    else
        ::close(m_Fd);
    m_Wrapped = false;
    m_Fd = -1;
}

} // namespace Engine
