#include "HostileServer.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace ZentrelTest {
namespace {

constexpr std::uint64_t kMostStreamed = 256u << 20;
constexpr double kLongestDrip = 30;

void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    PutU32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    PutU32(png, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

std::string MakeBomb(std::uint32_t side) {
    std::string ihdr;
    PutU32(ihdr, side);
    PutU32(ihdr, side);
    ihdr += std::string("\x01\x00\x00\x00\x00", 5); // 1 bit, greyscale, deflate, no filter, no interlace
    std::string idat;
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
    std::vector<unsigned char> row(1 + (side + 7) / 8, 0); // filter byte 0, then all-black pixels
    std::vector<unsigned char> out(1 << 16);
    for (std::uint32_t y = 0; y < side; ++y) {
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png = "\x89PNG\r\n\x1A\n";
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    return png;
}

} // namespace

const std::string& HostileServer::BombPng() {
    static const std::string bomb = MakeBomb(30000);
    return bomb;
}

HostileServer::HostileServer(HostileMode mode, std::string redirectTarget)
    : m_Mode(mode), m_RedirectTarget(std::move(redirectTarget)),
      m_Server(std::make_unique<httplib::Server>()) {
    auto answer = [this](const httplib::Request&, httplib::Response& res) {
        ++m_Requests;
        switch (m_Mode) {
        case HostileMode::BombPicture:
            res.set_content(BombPng(), "image/png");
            break;
        case HostileMode::EndlessBody:
            res.set_chunked_content_provider(
                "application/json", [this](std::size_t, httplib::DataSink& sink) {
                    static const std::string start = "{\"access_token\":\"";
                    static const std::string filler(64 * 1024, 'a');
                    const std::string& piece = m_BytesSent == 0 ? start : filler;
                    if (m_BytesSent > kMostStreamed || !sink.write(piece.data(), piece.size())) return false;
                    m_BytesSent += piece.size();
                    return true;
                });
            break;
        case HostileMode::Redirect:
            res.status = 307;
            res.set_header("Location", m_RedirectTarget);
            break;
        case HostileMode::EmptyToken:
            res.set_content("{}", "application/json");
            break;
        case HostileMode::Drip:
            res.set_chunked_content_provider(
                "application/json", [this](std::size_t, httplib::DataSink& sink) {
                    static const std::string body = "{\"access_token\":\"drip\",\"refresh_token\":\"drip\"}";
                    const auto at = static_cast<std::size_t>(m_BytesSent % body.size());
                    if (!Pause(0.25) || m_BytesSent >= kLongestDrip * 4 || !sink.write(body.data() + at, 1))
                        return false;
                    ++m_BytesSent;
                    return true;
                });
            break;
        case HostileMode::SlowMedia:
            res.set_content_provider(64 * 1024, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         static const std::string piece(2048, 'm');
                                         if (!Pause(0.08) || !sink.write(piece.data(), piece.size()))
                                             return false;
                                         m_BytesSent = offset + piece.size();
                                         return true;
                                     });
            break;
        case HostileMode::BigVideo:
            res.set_content_provider(BigVideoBytes, "video/mp4",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         static const std::string piece(64 * 1024, 'v');
                                         const std::size_t n = std::min(length, piece.size());
                                         if (!sink.write(piece.data(), n)) return false;
                                         m_BytesSent = offset + n;
                                         return true;
                                     });
            break;
        case HostileMode::HugeErrorBody:
            res.status = 500;
            res.set_content("{\"Message\":\"" + std::string(5 << 20, 'x') + "\"}", "application/json");
            break;
        case HostileMode::PlainError:
            res.status = 500;
            res.set_content("Internal Server Error", "text/plain");
            break;
        }
    };
    m_Server->set_keep_alive_timeout(1); // a kept connection holds up the stop for this long
    m_Server->Get(".*", answer);
    m_Server->Post(".*", answer);
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
    if (m_Port <= 0) throw std::runtime_error("the hostile server could not bind");
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    for (int i = 0; i < 5000 && !m_Server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HostileServer::~HostileServer() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    m_Server->stop();
    if (m_Thread.joinable()) m_Thread.join();
}

bool HostileServer::Pause(double seconds) {
    std::unique_lock lock(m_Mutex);
    return !m_Wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Stopping; });
}

} // namespace ZentrelTest
