#include "engine/tracking/ReferenceImageLibrary.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cmath>
#include <exception>

namespace Engine {

ReferenceImageLibrary::ReferenceImageLibrary(std::shared_ptr<ReferenceImageIndex> index)
    : m_Index(std::move(index)), m_Engine(Engine::Instance()) {
    if (m_Engine) m_PumpId = m_Engine->AddPump([this] { CompleteFinishedJobs(); });
}

ReferenceImageLibrary::~ReferenceImageLibrary() {
    if (m_Engine && m_PumpId && Engine::Instance() == m_Engine) m_Engine->RemovePump(m_PumpId);
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
        m_Queue.clear(); // checks nobody will collect
    }
    m_Wake.notify_all();
    if (m_Worker.joinable()) m_Worker.join();
}

void ReferenceImageLibrary::Refuse(const std::shared_ptr<AddReferenceImageJob::State>& state,
                                   const std::string& name, const std::string& reason) {
    state->status = AddReferenceImageJobStatus::ErrorInvalidImage;
    state->reason = reason;
    ++m_Refused;
    Log::Warning("Reference image '{0}' refused: {1}", name, reason);
}

AddReferenceImageJob ReferenceImageLibrary::ScheduleAddImageJob(const TexturePtr& texture,
                                                                const std::string& name,
                                                                float widthInMeters) {
    auto state = std::make_shared<AddReferenceImageJob::State>();
    AddReferenceImageJob job(state);
    if (!IsMutable()) {
        Refuse(state, name, "the library does not take images at run time");
        return job;
    }
    if (name.empty()) {
        Refuse(state, name, "the image has no name");
        return job;
    }
    if (!texture || texture->width() <= 0 || texture->height() <= 0 ||
        texture->pixels().size() < static_cast<std::size_t>(texture->width()) * texture->height() * 4) {
        Refuse(state, name, "the picture has no pixels");
        return job;
    }
    if (!(widthInMeters > 0) || !std::isfinite(widthInMeters)) {
        Refuse(state, name, "its physical width is not positive");
        return job;
    }
    Work work;
    work.picture.name = name;
    work.picture.width = texture->width();
    work.picture.height = texture->height();
    work.picture.rgba.assign(texture->pixels().begin(),
                             texture->pixels().begin() +
                                 static_cast<std::ptrdiff_t>(texture->width()) * texture->height() * 4);
    work.picture.widthInMeters = widthInMeters;
    work.state = state;
    ++m_Pending;
    {
        std::lock_guard lock(m_Mutex);
        m_Queue.push_back(std::move(work));
        if (!m_Worker.joinable()) m_Worker = std::thread([this] { WorkerLoop(); });
    }
    m_Wake.notify_one();
    return job;
}

void ReferenceImageLibrary::WorkerLoop() {
    std::unique_lock lock(m_Mutex);
    while (true) {
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
        if (m_Stopping) return;
        Work work = std::move(m_Queue.front());
        m_Queue.pop_front();
        lock.unlock();
        ReferenceImageCheck check;
        try {
            check = m_Index->Add(work.picture);
        } catch (const std::exception& e) {
            check = {false, 0, std::string("the check failed: ") + e.what()};
        } catch (...) {
            check = {false, 0, "the check failed"};
        }
        const float w = work.picture.widthInMeters;
        Finished done{
            work.picture.name,
            {w, w * static_cast<float>(work.picture.height) / static_cast<float>(work.picture.width)},
            std::move(check),
            std::move(work.state)};
        lock.lock();
        m_Finished.push_back(std::move(done));
    }
}

void ReferenceImageLibrary::CompleteFinishedJobs() {
    std::vector<Finished> finished;
    {
        std::lock_guard lock(m_Mutex);
        finished.swap(m_Finished);
    }
    for (auto& f : finished) {
        --m_Pending;
        if (f.check.accepted) {
            f.state->status = AddReferenceImageJobStatus::Success;
            f.state->quality = f.check.quality;
            m_Images.push_back({f.name, f.size, f.check.quality});
            Log::Info("Reference image '{0}' added, quality {1}", f.name, f.check.quality);
        } else {
            f.state->quality = f.check.quality;
            Refuse(f.state, f.name, f.check.reason.empty() ? "it failed the check" : f.check.reason);
        }
    }
}

} // namespace Engine
