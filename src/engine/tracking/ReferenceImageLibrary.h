#pragma once

#include "engine/core/Vector2.h"
#include "engine/media/EncodedPicture.h"
#include "engine/render/Texture.h"
#include "engine/tracking/ReferenceImageIndex.h"

#include "engine/core/Job.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine {

class Engine;
class PictureTriage;

// One image the tracker can find: its name and physical size in metres.
struct ReferenceImage {
    std::string name;
    Vector2 size;
    int quality = 0;
};

enum class AddReferenceImageJobStatus { Pending, Success, ErrorInvalidImage };

// The handle of one scheduled addition; its state changes on the main thread when the frame loop
// collects the finished check.
class AddReferenceImageJob {
public:
    AddReferenceImageJob() = default;
    AddReferenceImageJobStatus status() const {
        return m_State ? m_State->status : AddReferenceImageJobStatus::ErrorInvalidImage;
    }
    bool IsDone() const { return status() != AddReferenceImageJobStatus::Pending; }
    int quality() const { return m_State ? m_State->quality : 0; }
    // Why it was refused; empty otherwise.
    std::string reason() const { return m_State ? m_State->reason : std::string("no such job"); }

private:
    friend class ReferenceImageLibrary;
    struct State {
        AddReferenceImageJobStatus status = AddReferenceImageJobStatus::Pending;
        int quality = 0;
        float widthInMeters = 0;
        std::string reason;
    };
    explicit AddReferenceImageJob(std::shared_ptr<State> state) : m_State(std::move(state)) {}
    std::shared_ptr<State> m_State;
};

// A reference image library that takes pictures while the app runs. Each picture is checked in
// an engine job (the frame loop never waits for it); a finished check takes effect on the main
// thread with the quality score or the refusal in the log. Made by an
// `ImageTracker`; a library without an index accepts nothing (`IsMutable` is false).
//
// A few dozen checks are out at a time; the rest wait with their texture and are copied out of it
// when their turn comes, so a catalogue of a thousand pictures neither copies them all in one frame
// nor holds a copy of each at once. An encoded picture waits as it is and is decoded in its job,
// or not at all when the features an earlier check kept beside it can be read. Encoded pictures
// wait in a `PictureTriage`: each check job takes the one it names when the job runs, so once
// the tracker gives it the camera's view, pictures that look like what the camera films are
// checked first.
class ReferenceImageLibrary {
public:
    explicit ReferenceImageLibrary(std::shared_ptr<ReferenceImageIndex> index);
    ~ReferenceImageLibrary();
    ReferenceImageLibrary(const ReferenceImageLibrary&) = delete;
    ReferenceImageLibrary& operator=(const ReferenceImageLibrary&) = delete;

    bool IsMutable() const { return m_Index != nullptr; }
    // Where accepted pictures go; the tracker that made the library searches it.
    const std::shared_ptr<ReferenceImageIndex>& index() const { return m_Index; }
    // Where encoded pictures wait for their checks.
    const std::shared_ptr<PictureTriage>& triage() const { return m_Triage; }

    // A picture without pixels, an empty name or a width that is not positive is refused at
    // once (the job is done and failed, with a warning); so is anything on a library that is
    // not mutable.
    AddReferenceImageJob ScheduleAddImageJob(const TexturePtr& texture, const std::string& name,
                                             float widthInMeters);
    // The same from an encoded picture; a check that decodes it keeps its features in the
    // picture's features file, when it names one.
    AddReferenceImageJob ScheduleAddImageJob(const EncodedPicturePtr& picture, const std::string& name,
                                             float widthInMeters);

    // The accepted images, in the order their checks finished.
    const std::vector<ReferenceImage>& images() const { return m_Images; }
    std::size_t count() const { return m_Images.size(); }
    // Additions scheduled and not yet taken effect.
    std::size_t pendingJobCount() const { return m_Pending; }
    std::size_t refusedCount() const { return m_Refused; }

private:
    void Refuse(const std::shared_ptr<AddReferenceImageJob::State>& state, const std::string& name,
                const std::string& reason);
    // Refuses at once what no check could accept; true when the picture may wait for its check.
    bool Admit(const std::shared_ptr<AddReferenceImageJob::State>& state, const std::string& name,
               float widthInMeters, bool hasPixels);
    void Complete(const std::string& name, const ReferenceImageCheck& check,
                  const std::shared_ptr<AddReferenceImageJob::State>& state);
    struct Waiting {
        TexturePtr texture;
        std::string name;
        float widthInMeters = 0;
        std::shared_ptr<AddReferenceImageJob::State> state;
    };
    void StartWaiting();
    void StartEncodedChecks();
    static bool HasPixels(const TexturePtr& texture);

    std::shared_ptr<ReferenceImageIndex> m_Index;
    std::vector<ReferenceImage> m_Images;
    std::unordered_set<std::string> m_Names; // of m_Images
    std::size_t m_Pending = 0;
    std::size_t m_Refused = 0;
    Engine* m_Engine = nullptr;
    // Checks still out; cancelled with the library, so none lands on a library that is gone.
    std::vector<Job<ReferenceImageCheck>> m_Jobs;
    std::deque<Waiting> m_Waiting;
    std::size_t m_Running = 0;

    // The result of one encoded-picture job: which picture it checked, if any.
    struct EncodedCheck {
        std::optional<std::uint64_t> ticket;
        ReferenceImageCheck check;
    };
    struct Ticket {
        std::string name;
        std::shared_ptr<AddReferenceImageJob::State> state;
    };
    std::shared_ptr<PictureTriage> m_Triage;
    std::unordered_map<std::uint64_t, Ticket> m_Tickets; // waiting in m_Triage or being checked
    std::size_t m_EncodedRunning = 0;                    // jobs out; never more than m_Tickets
    std::vector<Job<EncodedCheck>> m_EncodedJobs;
};

} // namespace Engine
