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

bool ReferenceImageLibrary::Admit(const std::shared_ptr<AddReferenceImageJob::State>& state,
                                  const std::string& name, float widthInMeters) {
    if (!IsMutable()) {
        Refuse(state, name, "the library does not take images at run time");
        return false;
    }
    if (name.empty()) {
        Refuse(state, name, "the image has no name");
        return false;
    }
    if (!(widthInMeters > 0) || !std::isfinite(widthInMeters)) {
        Refuse(state, name, "its physical width is not positive");
        return false;
    }
    state->widthInMeters = widthInMeters;
    return true;
}

AddReferenceImageJob ReferenceImageLibrary::ScheduleAddImageJob(const TexturePtr& texture,
                                                                const std::string& name,
                                                                float widthInMeters) {
    auto state = std::make_shared<AddReferenceImageJob::State>();
    AddReferenceImageJob job(state);
    if (IsMutable() && !name.empty() &&
        (!texture || texture->width() <= 0 || texture->height() <= 0 ||
         texture->pixels().size() < static_cast<std::size_t>(texture->width()) * texture->height() * 4)) {
        Refuse(state, name, "the picture has no pixels");
        return job;
    }
    if (!Admit(state, name, widthInMeters)) return job;
    ReferenceImagePicture picture;
    picture.name = name;
    picture.width = texture->width();
    picture.height = texture->height();
    picture.rgba.assign(texture->pixels().begin(),
                        texture->pixels().begin() +
                            static_cast<std::ptrdiff_t>(texture->width()) * texture->height() * 4);
    picture.widthInMeters = widthInMeters;
    Schedule(
        [index = m_Index, picture = std::move(picture)] {
            ReferenceImageCheck check = index->Add(picture);
            check.pictureWidth = picture.width;
            check.pictureHeight = picture.height;
            return check;
        },
        name, state);
    return job;
}

AddReferenceImageJob ReferenceImageLibrary::ScheduleAddImageJob(const EncodedPicturePtr& encoded,
                                                                const std::string& name,
                                                                float widthInMeters) {
    auto state = std::make_shared<AddReferenceImageJob::State>();
    AddReferenceImageJob job(state);
    if (IsMutable() && !name.empty() && !encoded) {
        Refuse(state, name, "the picture has no pixels");
        return job;
    }
    if (!Admit(state, name, widthInMeters)) return job;
    Schedule(
        [index = m_Index, encoded, name, widthInMeters]() -> ReferenceImageCheck {
            const std::string& kept = encoded->featuresFile();
            if (!kept.empty())
                if (auto check = index->AddKept(name, widthInMeters, kept)) return *check;
            std::string why;
            TexturePtr texture = encoded->Decode(&why);
            if (!texture) return {false, 0, "the picture cannot be read: " + why};
            ReferenceImagePicture picture{name, texture->width(), texture->height(), {}, widthInMeters};
            picture.rgba = std::move(texture->pixels());
            texture.reset();
            ReferenceImageCheck check = kept.empty() ? index->Add(picture) : index->AddAndKeep(picture, kept);
            check.pictureWidth = picture.width;
            check.pictureHeight = picture.height;
            return check;
        },
        name, state);
    return job;
}

void ReferenceImageLibrary::Schedule(std::function<ReferenceImageCheck()> work, const std::string& name,
                                     const std::shared_ptr<AddReferenceImageJob::State>& state) {
    ++m_Pending;
    auto guarded = [work = std::move(work)]() -> ReferenceImageCheck {
        try {
            return work();
        } catch (const std::exception& e) {
            return {false, 0, std::string("the check failed: ") + e.what()};
        }
    };
    if (!m_Engine) {
        Complete(name, guarded(), state);
        return;
    }
    std::erase_if(m_Jobs, [](const Job<ReferenceImageCheck>& j) { return j.IsDone(); });
    auto check = m_Engine->jobs().Run(std::move(guarded));
    check.Then([this, name, state](ReferenceImageCheck result) { Complete(name, result, state); },
               [this, name, state](const std::exception_ptr& error) {
                   Complete(name, {false, 0, "the check failed: " + JobErrorText(error)}, state);
               });
    m_Jobs.push_back(std::move(check));
}

void ReferenceImageLibrary::Complete(const std::string& name, const ReferenceImageCheck& check,
                                     const std::shared_ptr<AddReferenceImageJob::State>& state) {
    --m_Pending;
    state->quality = check.quality;
    if (check.accepted) {
        state->status = AddReferenceImageJobStatus::Success;
        // A picture added again under its name (a newer one) replaces the earlier reference.
        std::erase_if(m_Images, [&name](const ReferenceImage& image) { return image.name == name; });
        // The physical width is what was asked for; the height follows the picture's aspect.
        m_Images.push_back(
            {name,
             {state->widthInMeters, check.pictureWidth > 0
                                        ? state->widthInMeters * check.pictureHeight / check.pictureWidth
                                        : state->widthInMeters},
             check.quality});
        Log::Info("Reference image '{0}' added, quality {1}", name, check.quality);
    } else {
        Refuse(state, name, check.reason.empty() ? "it failed the check" : check.reason);
    }
}

} // namespace Engine
