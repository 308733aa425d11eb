#include "engine/tracking/ReferenceImageLibrary.h"

#include "engine/core/Engine.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"

#include <cmath>
#include <exception>
#include <functional>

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
// An encoded picture costs nothing to hand to its job (it is decoded there), and one added from
// kept features takes well under a frame: with only a few dozen out, a catalogue's worth would
// wait a frame for each few dozen.
constexpr std::size_t kEncodedChecksOut = 1024;

} // namespace

bool ReferenceImageLibrary::HasPixels(const TexturePtr& texture) {
    return texture && texture->width() > 0 && texture->height() > 0 &&
           texture->pixels().size() >= static_cast<std::size_t>(texture->width()) * texture->height() * 4;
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
    if (IsMutable() && !name.empty() && !HasPixels(texture)) {
        Refuse(state, name, "the picture has no pixels");
        return job;
    }
    if (!Admit(state, name, widthInMeters)) return job;
    ++m_Pending;
    m_Waiting.push_back({texture, nullptr, name, widthInMeters, state});
    StartWaiting();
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
    ++m_Pending;
    m_Waiting.push_back({nullptr, encoded, name, widthInMeters, state});
    StartWaiting();
    return job;
}

void ReferenceImageLibrary::StartWaiting() {
    while (!m_Waiting.empty() &&
           (m_Running < (m_Waiting.front().encoded ? kEncodedChecksOut : kChecksOut) || !m_Engine)) {
        Waiting next = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        std::function<ReferenceImageCheck()> check;
        if (next.encoded) {
            check = [index = m_Index, encoded = std::move(next.encoded), name = next.name,
                     width = next.widthInMeters]() -> ReferenceImageCheck {
                const std::string& kept = encoded->featuresFile();
                if (!kept.empty())
                    if (auto added = index->AddKept(name, width, kept)) return *added;
                auto decoded = encoded->Decode();
                if (!decoded) return {false, 0, "the picture cannot be read: " + decoded.error()};
                TexturePtr texture = *std::move(decoded);
                ReferenceImagePicture picture{name, texture->width(), texture->height(), {}, width};
                picture.rgba = std::move(texture->pixels());
                texture.reset();
                ReferenceImageCheck result =
                    kept.empty() ? index->Add(picture) : index->AddAndKeep(picture, kept);
                result.pictureWidth = picture.width;
                result.pictureHeight = picture.height;
                return result;
            };
        } else {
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
            check = [index = m_Index, picture = std::move(picture)] {
                ReferenceImageCheck result = index->Add(picture);
                result.pictureWidth = picture.width;
                result.pictureHeight = picture.height;
                return result;
            };
        }
        auto work = [check = std::move(check)]() -> ReferenceImageCheck {
            try {
                return check();
            } catch (const std::exception& e) {
                return {false, 0, std::string("the check failed: ") + e.what()};
            }
        };
        if (!m_Engine) {
            Complete(next.name, work(), next.state);
            continue;
        }
        // Done ones are dropped now and then, not at every start: a catalogue's worth of checks
        // would make that a walk over thousands each time.
        if (m_Jobs.size() >= 2 * kChecksOut)
            std::erase_if(m_Jobs, [](const Job<ReferenceImageCheck>& j) { return j.IsDone(); });
        ++m_Running;
        auto job = m_Engine->jobs().Run(std::move(work));
        auto finish = [this, name = next.name, state = next.state](const ReferenceImageCheck& result) {
            --m_Running;
            Complete(name, result, state);
            StartWaiting();
        };
        job.Then([finish](ReferenceImageCheck result) { finish(result); },
                 [finish](const std::exception_ptr& error) {
                     finish({false, 0, "the check failed: " + JobErrorText(error)});
                 });
        m_Jobs.push_back(std::move(job));
    }
}

void ReferenceImageLibrary::Complete(const std::string& name, const ReferenceImageCheck& check,
                                     const std::shared_ptr<AddReferenceImageJob::State>& state) {
    --m_Pending;
    state->quality = check.quality;
    if (check.accepted) {
        state->status = AddReferenceImageJobStatus::Success;
        // A picture added again under its name (a newer one) replaces the earlier reference.
        if (!m_Names.insert(name).second)
            std::erase_if(m_Images, [&name](const ReferenceImage& image) { return image.name == name; });
        // The physical width is what was asked for; the height follows the picture's aspect.
        const float width = state->widthInMeters;
        const float height = check.pictureWidth > 0 ? width * static_cast<float>(check.pictureHeight) /
                                                          static_cast<float>(check.pictureWidth)
                                                    : width;
        m_Images.push_back({name, {width, height}, check.quality});
        Log::Info("Reference image '{0}' added, quality {1}", name, check.quality);
    } else {
        Refuse(state, name, check.reason.empty() ? "it failed the check" : check.reason);
    }
}

} // namespace Engine
