/*
 * Turns the sightings a back end delivers into game objects, one per reference image name, and
 * reports the differences as one event per frame. While the component is enabled, a pump
 * registered with the engine calls Pump, which takes the sightings, creates or moves the objects,
 * then ages those not seen. The map of tracked images carries the state from one frame to the
 * next, and ResetTracking empties it outside that cycle.
 */
#include "engine/tracking/ImageTracker.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

bool Near(Vector3 a, Vector3 b) {
    return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f && std::abs(a.z - b.z) < 1e-5f;
}

// A quaternion and its negative are the same turn, hence the inner absolute value. For unit
// quaternions the dot is the cosine of half the angle between them, so 1e-6 lets through about
// 0.16 degrees.
bool Near(Quaternion a, Quaternion b) {
    return std::abs(std::abs(Quaternion::Dot(a, b)) - 1.0f) < 1e-6f;
}

} // namespace

ImageTracker::~ImageTracker() {
    // The pump captures this tracker, so it must not outlive it; the stored engine pointer is used
    // only while that engine is still the current instance.
    if (m_Engine && m_PumpId && Engine::Instance() == m_Engine) m_Engine->RemovePump(m_PumpId);
}

void ImageTracker::SetReferenceLibrary(std::shared_ptr<ReferenceImageLibrary> library) {
    m_Library = std::move(library);
    OnLibraryChanged();
}

std::vector<TrackedImage*> ImageTracker::trackables() const {
    std::vector<TrackedImage*> out;
    for (auto& [name, image] : m_Tracked)
        if (image) out.push_back(image.Get());
    return out;
}

void ImageTracker::OnEnable() {
    m_Engine = &engine();
    if (!m_PumpId) m_PumpId = m_Engine->AddPump([this] { Pump(); });
    OnTrackingEnabled(true);
}

void ImageTracker::OnDisable() {
    if (m_Engine && m_PumpId) m_Engine->RemovePump(m_PumpId);
    // Zero lets OnEnable register again and tells the destructor there is nothing left to remove.
    m_PumpId = 0;
    OnTrackingEnabled(false);
}

void ImageTracker::ResetTracking() {
    TrackedImagesChangedEventArgs change;
    for (auto& [name, image] : m_Tracked) {
        if (!image) continue;
        image->m_TrackingState = TrackingState::None;
        change.removed.push_back(image);
        Destroy(&image->gameObject());
    }
    // Emptied before the event, so a handler that calls trackables() no longer finds the removed
    // images. The id counter runs on, so an image found anew gets a new id.
    m_Tracked.clear();
    if (!change.removed.empty()) trackedImagesChanged.Invoke(change);
}

void ImageTracker::Pump() {
    if (!IsActiveAndEnabled()) return;
    std::vector<Sighting> sightings;
    const bool fresh = TakeSightings(sightings);
    const double now = Time::unscaledTime();
    TrackedImagesChangedEventArgs change;

    // An image the library does not hold (yet, or any more) is not reported.
    auto known = [this](const std::string& name) {
        if (!m_Library) return false;
        const auto& images = m_Library->images();
        return std::any_of(images.begin(), images.end(),
                           [&](const ReferenceImage& r) { return r.name == name; });
    };
    // Relies on known() having passed first, since it reads the library without a null check.
    auto sizeOf = [this](const std::string& name) {
        for (const auto& r : m_Library->images())
            if (r.name == name) return r.size;
        return Vector2{};
    };

    for (const auto& s : sightings) {
        if (!known(s.referenceImageName)) continue;
        // A new name gets an empty slot here, and a slot whose object has gone is empty too; both
        // are filled below.
        auto& slot = m_Tracked[s.referenceImageName];
        if (!slot) {
            auto* object = GameObject::Create("Marker " + s.referenceImageName, &gameObject());
            auto* image = object->AddComponent<TrackedImage>();
            image->m_TrackableId = m_NextTrackableId++;
            image->m_ReferenceImageName = s.referenceImageName;
            image->m_Size = sizeOf(s.referenceImageName);
            image->m_TrackingState = TrackingState::Tracking;
            image->m_ImageCorners = s.imageCorners;
            image->m_LastSeen = now;
            object->transform().SetPosition(s.position);
            object->transform().SetRotation(s.rotation);
            slot = image;
            if (onTrackedImageCreated) onTrackedImageCreated(*object);
            change.added.push_back(slot);
            continue;
        }
        TrackedImage& image = *slot;
        Transform& t = image.transform();
        // Compared with the pose last applied, not the last sighting, so slow drift adds up until
        // it counts as a move.
        const bool moved = !Near(t.position(), s.position) || !Near(t.rotation(), s.rotation);
        const bool regained = image.m_TrackingState != TrackingState::Tracking;
        image.m_LastSeen = now;
        image.m_ImageCorners = s.imageCorners;
        image.m_TrackingState = TrackingState::Tracking;
        if (moved) {
            t.SetPosition(s.position);
            t.SetRotation(s.rotation);
        }
        if (moved || regained) change.updated.push_back(slot);
    }

    for (auto it = m_Tracked.begin(); it != m_Tracked.end();) {
        auto& image = it->second;
        if (!image) {
            it = m_Tracked.erase(it);
            continue;
        }
        // Exact equality works because the loop above stored this very value.
        const bool seenNow = image->m_LastSeen == now;
        // With a time-out of 0.5, an image last seen at 10.0 is kept at 10.4 and removed at 10.6,
        // new frame or not.
        if (!seenNow && now - image->m_LastSeen > lostTimeout) {
            image->m_TrackingState = TrackingState::None;
            change.removed.push_back(image);
            Destroy(&image->gameObject());
            it = m_Tracked.erase(it);
            continue;
        }
        if (!seenNow && fresh && image->m_TrackingState == TrackingState::Tracking) {
            image->m_TrackingState = TrackingState::Limited;
            change.updated.push_back(image);
        }
        ++it;
    }

    if (!change.added.empty() || !change.updated.empty() || !change.removed.empty())
        trackedImagesChanged.Invoke(change);
}

} // namespace Engine
