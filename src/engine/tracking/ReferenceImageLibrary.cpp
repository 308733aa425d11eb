#include "engine/tracking/ReferenceImageLibrary.h"

#include "engine/core/Engine.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"

#include <cmath>
#include <exception>

namespace Engine {

ReferenceImageLibrary::ReferenceImageLibrary(std::shared_ptr<ReferenceImageIndex> index)
    : m_Index(std::move(index)), m_Engine(Engine::Instance()) {}

ReferenceImageLibrary::~ReferenceImageLibrary() {
    for (auto& job : m_Jobs)
        job.Cancel();
}

void ReferenceImageLibrary::Refuse(const std::shared_ptr<AddReferenceImageJob::State>& state,
                                   const std::string& name, const std::string& reason) {
    state->status = AddReferenceImageJobStatus::ErrorInvalidImage;
    state->reason = reason;
    ++m_Refused;
    Log::Warning("Reference image '{0}' refused: {1}", name, reason);
}

namespace {

// Enough to keep every worker of a large pool busy from one frame to the next.
constexpr std::size_t kChecksOut = 32;

} // namespace

bool ReferenceImageLibrary::HasPixels(const TexturePtr& texture) {
    return texture && texture->width() > 0 && texture->height() > 0 &&
           texture->pixels().size() >= static_cast<std::size_t>(texture->width()) * texture->height() * 4;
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
    if (!HasPixels(texture)) {
        Refuse(state, name, "the picture has no pixels");
        return job;
    }
    if (!(widthInMeters > 0) || !std::isfinite(widthInMeters)) {
        Refuse(state, name, "its physical width is not positive");
        return job;
    }
    ++m_Pending;
    m_Waiting.push_back({texture, name, widthInMeters, state});
    StartWaiting();
    return job;
}

void ReferenceImageLibrary::StartWaiting() {
    while (!m_Waiting.empty() && (m_Running < kChecksOut || !m_Engine)) {
        Waiting next = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        // The texture may have changed while it waited; it is checked as it is now.
        if (!HasPixels(next.texture)) {
            --m_Pending;
            Refuse(next.state, next.name, "the picture has no pixels");
            continue;
        }
        const Texture& texture = *next.texture;
        ReferenceImagePicture picture;
        picture.name = next.name;
        picture.width = texture.width();
        picture.height = texture.height();
        picture.rgba.assign(texture.pixels().begin(),
                            texture.pixels().begin() +
                                static_cast<std::ptrdiff_t>(texture.width()) * texture.height() * 4);
        picture.widthInMeters = next.widthInMeters;
        const Vector2 size{next.widthInMeters, next.widthInMeters * static_cast<float>(picture.height) /
                                                   static_cast<float>(picture.width)};
        auto work = [index = m_Index, picture = std::move(picture)]() -> ReferenceImageCheck {
            try {
                return index->Add(picture);
            } catch (const std::exception& e) {
                return {false, 0, std::string("the check failed: ") + e.what()};
            }
        };
        if (!m_Engine) {
            Complete(next.name, size, work(), next.state);
            continue;
        }
        std::erase_if(m_Jobs, [](const Job<ReferenceImageCheck>& j) { return j.IsDone(); });
        ++m_Running;
        auto check = m_Engine->jobs().Run(std::move(work));
        auto finish = [this, name = next.name, size, state = next.state](const ReferenceImageCheck& result) {
            --m_Running;
            Complete(name, size, result, state);
            StartWaiting();
        };
        check.Then([finish](ReferenceImageCheck result) { finish(result); },
                   [finish](const std::exception_ptr& error) {
                       finish({false, 0, "the check failed: " + JobErrorText(error)});
                   });
        m_Jobs.push_back(std::move(check));
    }
}

void ReferenceImageLibrary::Complete(const std::string& name, Vector2 size, const ReferenceImageCheck& check,
                                     const std::shared_ptr<AddReferenceImageJob::State>& state) {
    --m_Pending;
    state->quality = check.quality;
    if (check.accepted) {
        state->status = AddReferenceImageJobStatus::Success;
        m_Images.push_back({name, size, check.quality});
        Log::Info("Reference image '{0}' added, quality {1}", name, check.quality);
    } else {
        Refuse(state, name, check.reason.empty() ? "it failed the check" : check.reason);
    }
}

} // namespace Engine
