#include "engine/tracking/ThreadedCameraService.h"

#include "engine/core/Log.h"
#include "engine/tracking/CameraSourceFactory.h"

#include <chrono>
#include <pthread.h>

namespace Engine {

std::unique_ptr<CameraService> CameraService::CreateDesktop() {
    // No option always names a source (the first webcam that opens, else the synthetic scene).
    return std::make_unique<ThreadedCameraService>(
        std::move(CameraSourceFactory::Create("", nullptr).value()));
}

ThreadedCameraService::ThreadedCameraService(std::unique_ptr<CameraSource> source)
    : m_Source(std::move(source)) {}

ThreadedCameraService::~ThreadedCameraService() {
    Stop();
}

bool ThreadedCameraService::Start() {
    if (m_Running) return true;
    if (m_Thread.joinable()) m_Thread.join(); // a source that ended or failed by itself
    if (!m_Source) {
        std::lock_guard lock(m_Mutex);
        m_Error = "no camera source";
        return false;
    }
    {
        std::lock_guard lock(m_Mutex);
        m_Error.clear();
        m_Latest.reset();
    }
    m_StopRequested = false;
    m_Running = true;
    m_Thread = std::thread([this] { Capture(); });
    return true;
}

void ThreadedCameraService::Stop() {
    m_StopRequested = true;
    // Joining before Close ensures that no Read is under way when the source closes.
    if (m_Thread.joinable()) m_Thread.join();
    if (m_Source) m_Source->Close();
    m_Running = false;
}

CameraFramePtr ThreadedCameraService::LatestFrame() {
    std::lock_guard lock(m_Mutex);
    return m_Latest;
}

std::string ThreadedCameraService::Description() const {
    return m_Source ? m_Source->Description() : "none";
}

std::string ThreadedCameraService::LastError() const {
    std::lock_guard lock(m_Mutex);
    return m_Error;
}

void ThreadedCameraService::Capture() {
    pthread_setname_np(pthread_self(), "camera-capture");
    // Opening a webcam can take a good part of a second (it powers up, negotiates a format,
    // allocates buffers), so it happens here and not in Start, on the main thread.
    if (const auto opened = m_Source->Open(); !opened) {
        {
            std::lock_guard lock(m_Mutex);
            m_Error = opened.error();
        }
        Log::Warning("Camera: {0}", opened.error());
        m_Running = false;
        return;
    }
    Log::Info("Camera: {0}", m_Source->Description());
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1.0, m_Source->FrameRate())));
    auto due = Clock::now();
    while (!m_StopRequested) {
        auto frame = std::make_shared<CameraFrame>();
        if (!m_Source->Read(*frame)) {
            std::lock_guard lock(m_Mutex);
            m_Error = m_Source->Description() + " stopped giving frames";
            break;
        }
        {
            std::lock_guard lock(m_Mutex);
            m_Latest = std::move(frame);
        }
        if (!m_Source->IsSelfPaced()) {
            due += period;
            const auto now = Clock::now();
            if (due < now) due = now; // never try to catch up after a stall
            std::this_thread::sleep_until(due);
        }
    }
    if (!m_StopRequested) Log::Warning("Camera: {0}", LastError());
    m_Running = false;
}

} // namespace Engine
