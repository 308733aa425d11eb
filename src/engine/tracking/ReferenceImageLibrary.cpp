#include "engine/tracking/ReferenceImageLibrary.h"

#include "engine/core/Engine.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/tracking/PictureTriage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace Engine {

ReferenceImageLibrary::ReferenceImageLibrary(std::shared_ptr<ReferenceImageIndex> index)
    : m_Index(std::move(index)), m_Engine(Engine::Instance()), m_Triage(std::make_shared<PictureTriage>()) {}

ReferenceImageLibrary::~ReferenceImageLibrary() {
    for (auto& job : m_Jobs)
        job.Cancel();
    for (auto& job : m_EncodedJobs)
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

// The check of an encoded picture: from its kept features when they can be read, else decoded
// (in grey, no larger than the check works at).
ReferenceImageCheck CheckEncoded(ReferenceImageIndex& index, const PictureTriage::Item& item) {
    try {
        const std::string& kept = item.picture->featuresFile();
        if (!kept.empty())
            if (auto added = index.AddKept(item.name, item.widthInMeters, kept)) return *added;
        auto grey = item.picture->DecodeGrey(index.workingSide());
        if (!grey) return {false, 0, "the picture cannot be read: " + grey.error()};
        ReferenceImagePicture picture{item.name, grey->width, grey->height, {}, item.widthInMeters, {}};
        picture.grey = std::move(grey->pixels);
        ReferenceImageCheck result = kept.empty() ? index.Add(picture) : index.AddAndKeep(picture, kept);
        result.pictureWidth = picture.width;
        result.pictureHeight = picture.height;
        return result;
    } catch (const std::exception& e) {
        return {false, 0, std::string("the check failed: ") + e.what()};
    }
}

} // namespace

bool ReferenceImageLibrary::HasPixels(const TexturePtr& texture) {
    return texture && texture->width() > 0 && texture->height() > 0 &&
           texture->pixels().size() >= static_cast<std::size_t>(texture->width()) * texture->height() * 4;
}

bool ReferenceImageLibrary::Admit(const std::shared_ptr<AddReferenceImageJob::State>& state,
                                  const std::string& name, float widthInMeters, bool hasPixels) {
    if (!IsMutable()) {
        Refuse(state, name, "the library does not take images at run time");
        return false;
    }
    if (name.empty()) {
        Refuse(state, name, "the image has no name");
        return false;
    }
    if (!hasPixels) {
        Refuse(state, name, "the picture has no pixels");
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
    if (!Admit(state, name, widthInMeters, HasPixels(texture))) return job;
    ++m_Pending;
    m_Waiting.push_back({texture, name, widthInMeters, state});
    StartWaiting();
    return job;
}

AddReferenceImageJob ReferenceImageLibrary::ScheduleAddImageJob(const EncodedPicturePtr& encoded,
                                                                const std::string& name,
                                                                float widthInMeters) {
    auto state = std::make_shared<AddReferenceImageJob::State>();
    AddReferenceImageJob job(state);
    if (!Admit(state, name, widthInMeters, encoded != nullptr)) return job;
    ++m_Pending;
    PictureTriage::Item item{encoded, name, widthInMeters};
    if (!m_Engine) {
        Complete(name, CheckEncoded(*m_Index, item), state);
        return job;
    }
    m_Tickets[m_Triage->Add(std::move(item))] = {name, state};
    StartEncodedChecks();
    return job;
}

void ReferenceImageLibrary::StartEncodedChecks() {
    // A job does not bring its picture: it takes the one the triage names when it runs, or only
    // looks at some while their looks are due, and is then replaced.
    while (m_EncodedRunning < std::min(kEncodedChecksOut, m_Tickets.size())) {
        if (m_EncodedJobs.size() >= 2 * std::max(kChecksOut, m_EncodedRunning))
            std::erase_if(m_EncodedJobs, [](const Job<EncodedCheck>& j) { return j.IsDone(); });
        ++m_EncodedRunning;
        auto job = m_Engine->jobs().Run([triage = m_Triage, index = m_Index]() -> EncodedCheck {
            auto taken = triage->Next();
            if (!taken) return {};
            return {taken->ticket, CheckEncoded(*index, taken->item)};
        });
        job.Then(
            [this](EncodedCheck done) {
                --m_EncodedRunning;
                if (done.ticket) {
                    auto it = m_Tickets.find(*done.ticket);
                    if (it != m_Tickets.end()) {
                        Ticket ticket = std::move(it->second);
                        m_Tickets.erase(it);
                        Complete(ticket.name, done.check, ticket.state);
                    }
                }
                StartEncodedChecks();
            },
            [this](const std::exception_ptr& error) {
                // Only the triage itself can have failed here, before it handed a picture out;
                // another job takes its place.
                --m_EncodedRunning;
                Log::Warning("A reference picture check could not start: {0}", JobErrorText(error));
                StartEncodedChecks();
            });
        m_EncodedJobs.push_back(std::move(job));
    }
}

void ReferenceImageLibrary::StartWaiting() {
    while (!m_Waiting.empty() && (m_Running < kChecksOut || !m_Engine)) {
        Waiting next = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        std::function<ReferenceImageCheck()> check;
        {
            // The texture may have changed while it waited: it is checked as it is now.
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
