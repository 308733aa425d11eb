#pragma once

#include "engine/tracking/ImageTracker.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Engine {

// The tracker tests drive: they say which reference images the camera shows, and which
// pictures the check refuses. Every frame counts as recognised.
class FakeImageTracker : public ImageTracker {
public:
    // Shared with the libraries' background checks.
    struct Checks : ReferenceImageIndex {
        ReferenceImageCheck Add(const ReferenceImagePicture& picture) override;
        void Refuse(const std::string& name, const std::string& reason);
        // The check of `name` waits, holding its worker, until released.
        void Hold(const std::string& name);
        void Release(const std::string& name);
        void ReleaseAll();
        std::mutex mutex;
        std::condition_variable released;
        std::map<std::string, std::string> refusals;
        std::set<std::string> held;
        int quality = 80;
    };

    bool mutableLibrary = true;
    std::string unavailable;
    std::shared_ptr<Checks> checks = std::make_shared<Checks>();

    std::shared_ptr<ReferenceImageLibrary> CreateRuntimeLibrary() override;
    std::string unavailableReason() const override { return unavailable; }

    // From the next frame on, the camera shows this image at this pose, until `Hide`.
    void Show(const std::string& name, Vector3 position = {0, 0, 0.4f}, Quaternion rotation = {});
    void Hide(const std::string& name);
    void HideAll() { m_Visible.clear(); }

protected:
    bool TakeSightings(std::vector<Sighting>& sightings) override;

private:
    std::map<std::string, Sighting> m_Visible;
};

} // namespace Engine
