/*
 * Vets an offered picture on the calling thread, copies its pixels and lets the index check the
 * copy in an engine job. Early refusals go straight to Refuse; a picture that reaches the index
 * comes back through Complete, which files or refuses it. Both write to the state shared with the
 * caller's handle.
 */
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
    // Widening to size_t before multiplying keeps large dimensions from overflowing int. At four
    // bytes a pixel, 640 by 480 needs 1,228,800 bytes; a longer buffer passes, and only that first
    // part is copied below.
    if (!texture || texture->width() <= 0 || texture->height() <= 0 ||
        texture->pixels().size() < static_cast<std::size_t>(texture->width()) * texture->height() * 4) {
        Refuse(state, name, "the picture has no pixels");
        return job;
    }
    // The negated comparison also refuses NaN; infinity needs the second test.
    if (!(widthInMeters > 0) || !std::isfinite(widthInMeters)) {
        Refuse(state, name, "its physical width is not positive");
        return job;
    }
    ReferenceImagePicture picture;
    picture.name = name;
    picture.width = texture->width();
    picture.height = texture->height();
    picture.rgba.assign(texture->pixels().begin(),
                        texture->pixels().begin() +
                            static_cast<std::ptrdiff_t>(texture->width()) * texture->height() * 4);
    picture.widthInMeters = widthInMeters;
    // Height follows the picture's proportions: 800 by 600 pixels at 0.2 m wide gives 0.15 m.
    const Vector2 size{widthInMeters, widthInMeters * static_cast<float>(picture.height) /
                                          static_cast<float>(picture.width)};
    ++m_Pending;
    // The work owns the pixels and a share of the index, so it uses no member of the library while
    // it runs.
    auto work = [index = m_Index, picture = std::move(picture)]() -> ReferenceImageCheck {
        try {
            return index->Add(picture);
        } catch (const std::exception& e) {
            return {false, 0, std::string("the check failed: ") + e.what()};
        }
    };
    // Without an engine the check runs right here, and the returned job is already done.
    if (!m_Engine) {
        Complete(name, size, work(), state);
        return job;
    }
    std::erase_if(m_Jobs, [](const Job<ReferenceImageCheck>& j) { return j.IsDone(); });
    auto check = m_Engine->jobs().Run(std::move(work));
    // Both callbacks hold a raw pointer to the library, which is why the destructor cancels the
    // jobs kept in m_Jobs.
    check.Then([this, name, size, state](ReferenceImageCheck result) { Complete(name, size, result, state); },
               [this, name, size, state](const std::exception_ptr& error) {
                   Complete(name, size, {false, 0, "the check failed: " + JobErrorText(error)}, state);
               });
    m_Jobs.push_back(std::move(check));
    return job;
}

void ReferenceImageLibrary::Complete(const std::string& name, Vector2 size, const ReferenceImageCheck& check,
                                     const std::shared_ptr<AddReferenceImageJob::State>& state) {
    // Balances the increment made before the check began, whether it passed or not; the count is
    // unsigned, so an unpaired call would wrap it.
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
