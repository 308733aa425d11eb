/*
 * Answers picture checks from a table of refusals and camera queries from a map of visible images,
 * both keyed by name. The checks sit behind a mutex because library workers read them while the
 * test changes them.
 */
#include "FakeImageTracker.h"

namespace Engine {

ReferenceImageCheck FakeImageTracker::Checks::Add(const ReferenceImagePicture& picture) {
    std::unique_lock lock(mutex);
    // Waiting gives up the mutex, so Release can get in; refusals are read afterwards, so a Refuse
    // made during the hold still counts.
    released.wait(lock, [&] { return held.count(picture.name) == 0; });
    if (auto it = refusals.find(picture.name); it != refusals.end()) return {false, 5, it->second};
    return {true, quality, {}};
}

void FakeImageTracker::Checks::Refuse(const std::string& name, const std::string& reason) {
    std::lock_guard lock(mutex);
    refusals[name] = reason;
}

void FakeImageTracker::Checks::Hold(const std::string& name) {
    std::lock_guard lock(mutex);
    held.insert(name);
}

void FakeImageTracker::Checks::Release(const std::string& name) {
    {
        std::lock_guard lock(mutex);
        held.erase(name);
    }
    released.notify_all();
}

void FakeImageTracker::Checks::ReleaseAll() {
    {
        std::lock_guard lock(mutex);
        held.clear();
    }
    released.notify_all();
}

std::shared_ptr<ReferenceImageLibrary> FakeImageTracker::CreateRuntimeLibrary() {
    // A null index is what makes the library report itself as not mutable.
    return std::make_shared<ReferenceImageLibrary>(mutableLibrary ? checks : nullptr);
}

void FakeImageTracker::Show(const std::string& name, Vector3 position, Quaternion rotation) {
    Sighting s;
    s.referenceImageName = name;
    s.position = position;
    s.rotation = rotation;
    s.imageCorners = {Vector2{200, 120}, Vector2{440, 120}, Vector2{440, 360}, Vector2{200, 360}};
    m_Visible[name] = s;
}

void FakeImageTracker::Hide(const std::string& name) {
    m_Visible.erase(name);
}

bool FakeImageTracker::TakeSightings(std::vector<Sighting>& sightings) {
    for (auto& [name, s] : m_Visible)
        sightings.push_back(s);
    // True with nothing visible too: an empty frame still counts as searched.
    return true;
}

} // namespace Engine
