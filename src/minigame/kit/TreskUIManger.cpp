/*
 * Switches between screens by name, keeping the open screen, the previous one and a modal in
 * separate references. Awake builds the name lookup before it calls AwakeInit, so a subclass can
 * already open a screen there.
 */
#include "minigame/kit/TreskUIManger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace TreskCasualGameKit {

void TreskUIManger::Awake() {
    // With a repeated name the first entry wins, as emplace does not overwrite.
    for (auto& s : UIScreens)
        screensDictionary.emplace(s.screenName, s.screenGameObj);
    AwakeInit();
}

void TreskUIManger::OpenScreen(const std::string& screenName) {
    auto it = screensDictionary.find(screenName);
    if (it == screensDictionary.end() || !it->second) {
        Engine::Log::Error("Screen does not exist");
        return;
    }
    // Opening the screen that is already open would make it its own way back.
    if (openScreen && openScreen == it->second) return;
    if (openScreen) {
        openScreen->SetActive(false);
        lastScreen = openScreen;
    }
    it->second->SetActive(true);
    openScreen = it->second;
}

void TreskUIManger::Back() {
    if (lastScreen) lastScreen->SetActive(true);
    if (openScreen && openScreen != lastScreen) openScreen->SetActive(false);
    // With A opened before B, Back shows A, hides B and leaves B as lastScreen, so a second Back
    // returns to B.
    std::swap(lastScreen, openScreen);
}

void TreskUIManger::OpenModal(const std::string& screenName) {
    auto it = screensDictionary.find(screenName);
    if (it == screensDictionary.end() || !it->second) {
        Engine::Log::Error("Screen does not exist");
        return;
    }
    // Reopening the modal already held skips this, so it is not switched off and on again.
    if (modalScreen && modalScreen != it->second) modalScreen->SetActive(false);
    it->second->SetActive(true);
    modalScreen = it->second;
}

void TreskUIManger::CloseModal() {
    if (modalScreen) modalScreen->SetActive(false);
}

} // namespace TreskCasualGameKit
