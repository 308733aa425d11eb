/*
 * Runs a product's presentation that rests on its marker and flies to the screen when started.
 * Setup and OnTrackedImageUpdate keep it on the marker. MoveToScreen begins a chain of coroutines:
 * TransitionToScreen flies it to the target, FadeToStart starts the show and fades the canvas, and
 * ShowAsset steps through the media. OnPresentationFinish undoes all of this, whether the show
 * ended or was reset, and calls Setup again for the next run. m_Animating is true from take-off to
 * finish, not just in flight, and it keeps marker updates from moving the player.
 */
#include "ar/ARPresentationManagerNew.h"

#include "ar/ARImagesManager.h"
#include "data/AssetType.h"
#include "data/SavedData.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/DebugManager.h"

#include <algorithm>
#include <cmath>

namespace Zentrel::Framework::Managers {

using Engine::Quaternion;
using Engine::Vector3;
using Zentrel::Framework::Data::AssetType;
using Zentrel::Framework::Data::ProductAsset;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::DebugManager;

namespace {

// Linear, then normalised: even steps of the flight, always the short way round.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; with a negative dot product the blend
    // would go the long way round, so one of them is flipped.
    if (Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const float n = std::sqrt(Quaternion::Dot(r, r));
    // A blend of length zero cannot be normalised, so the end rotation is returned instead.
    return n > 0 ? Quaternion{r.x / n, r.y / n, r.z / n, r.w / n} : b;
}

} // namespace

void ARPresentationManagerNew::Setup(Engine::TrackedImage* image, Engine::Transform* anchor) {
    if (SavedData::Product() && SavedData::Product()->presentationTemplate != m_PresentationTemplate) return;
    // The pose is taken on every call, even when already set up, but not while the player is away
    // from its marker.
    if (anchor && !m_Animating) {
        m_Anchor = &anchor->gameObject();
        transform().SetPosition(anchor->position());
        transform().SetRotation(anchor->rotation());
    }
    // The rest runs once for each round; OnPresentationFinish clears m_Initialized to let it run
    // again.
    if (m_Initialized) return;
    if (image) {
        m_AugmentedImage = image;
        const auto extents = image->extents();
        // The shorter side sets one scale for all three axes, so the player keeps its proportions
        // and fits the picture: extents of 0.2 by 0.1 give 0.1.
        const float s = std::min(extents.x, extents.y);
        transform().localScale = {s, s, s};
    }
    if (m_StartButton) m_StartListener = m_StartButton->onClick.Listen([this] { MoveToScreen(); });
    if (m_ResetButton) {
        m_ResetListener = m_ResetButton->onClick.Listen([this] { OnPresentationFinish(); });
        // Only a running presentation can be reset.
        m_ResetButton->gameObject().SetActive(false);
    }
    m_Started = false;
    m_Initialized = true;
}

bool ARPresentationManagerNew::IsOurMarker(const Engine::Transform& image) const {
    const auto* tracked = image.gameObject().GetComponent<Engine::TrackedImage>();
    // With no tracked image to ask, or no product to compare with, the marker counts as ours.
    // Otherwise its name must be the product id as text.
    if (!tracked || !SavedData::Product()) return true;
    return tracked->referenceImageName() == std::to_string(SavedData::Product()->id);
}

void ARPresentationManagerNew::OnTrackedImageUpdate(Engine::Transform* updatedImage) {
    if (!updatedImage || m_Animating) return;
    // Another product's marker in view must not pull this product's player over to it.
    if (!IsOurMarker(*updatedImage)) return;
    const auto* tracked = updatedImage->gameObject().GetComponent<Engine::TrackedImage>();
    // Out of sight for a moment: the pose is stale, so the player stays where it was.
    if (tracked && tracked->trackingState() != Engine::TrackingState::Tracking) return;
    // The marker may come back as a different object. Reanchor then switches to that one, so that
    // LateUpdate watches the tracking state of the image now in view.
    if (m_Initialized && tracked && (!m_Anchor || m_Anchor.Get() != &updatedImage->gameObject()))
        Reanchor(const_cast<Engine::TrackedImage*>(tracked));
    transform().SetPosition(updatedImage->position());
    transform().SetRotation(updatedImage->rotation());
}

void ARPresentationManagerNew::Reanchor(Engine::TrackedImage* image) {
    if (!image) return;
    if (SavedData::Product() && SavedData::Product()->presentationTemplate != m_PresentationTemplate) return;
    m_AugmentedImage = image;
    m_Anchor = &image->gameObject();
    // The new anchor is kept even while presenting, since the aura follows it; only the player's
    // own pose is left alone.
    if (m_Animating) return;
    transform().SetPosition(image->transform().position());
    transform().SetRotation(image->transform().rotation());
}

void ARPresentationManagerNew::MoveToScreen() {
    if (m_Animating || !m_Initialized) return;
    if (m_ARImagesManager) m_ARImagesManager->EnablePlayHint(false);
    // The aura stays on the marker while the player is away; it follows the marker from the
    // scene root, so a marker lost meanwhile cannot take it down with its object.
    if (m_AuraEffect) {
        // Kept for OnPresentationFinish, because changing the parent while holding the world pose
        // can alter the local scale.
        m_AuraScale = m_AuraEffect->transform().localScale;
        m_AuraEffect->transform().SetParent(nullptr, true);
    }
    // Null stands for the scene root; OnPresentationFinish puts the player back under whatever is
    // remembered here.
    m_HomeParent = transform().parent() ? &transform().parent()->gameObject() : nullptr;
    for (auto& object : m_HideWhilePresenting)
        if (object) object->SetActive(false);
    m_Animating = true;
    if (m_StartButton) m_StartButton->interactable = false;
    if (m_ResetButton) m_ResetButton->gameObject().SetActive(true);
    m_FlightTask = StartCoroutine(TransitionToScreen());
}

Engine::Task ARPresentationManagerNew::TransitionToScreen() {
    Engine::Transform& self = transform();
    Engine::Transform* target = m_ScreenTarget ? &m_ScreenTarget->transform() : nullptr;
    if (target) {
        self.SetParent(target, true);
        // The start pose is read after the change of parent, so that the scale is already the one
        // relative to the target.
        const Vector3 p0 = self.position();
        const Quaternion r0 = self.rotation();
        const Vector3 s0 = self.localScale;
        float t = 0;
        while (t < 1) {
            t += Engine::Time::deltaTime() / m_TransitionDuration;
            const float c = std::clamp(t, 0.0f, 1.0f);
            // The start is fixed but the target is read anew each frame, so the flight still ends
            // on it when the camera moves. At c = 0.5 the player is halfway between its start and
            // where the target is now.
            self.SetPosition(p0 + (target->position() - p0) * c);
            self.SetRotation(Nlerp(r0, target->rotation(), c));
            self.localScale = s0 + (Vector3::One() - s0) * c;
            // Leaves before waiting, so the exact landing pose is set in the same frame as the
            // last step.
            if (t >= 1) break;
            co_await Engine::NextFrame{};
        }
        // It lands on the target, which then carries it with the camera.
        self.localPosition = Vector3::Zero();
        self.localRotation = Quaternion::Identity();
        self.localScale = Vector3::One();
    }
    m_FadeTask = StartCoroutine(FadeToStart());
}

Engine::Task ARPresentationManagerNew::FadeToStart() {
    float t = 0;
    const float a0 = m_ARPresentationCanvasGroup ? m_ARPresentationCanvasGroup->alpha : 1.0f;
    // The show starts before the fade, so the first asset's time is already running while the
    // canvas fades.
    SetupPresentation();
    co_await Engine::Seconds(0.1);
    while (t < 1) {
        t += Engine::Time::deltaTime() / m_FadeDuration;
        // Scaled from the alpha it began with: from 0.8, a quarter of the way leaves 0.6. The cap
        // on t makes it end at exactly 0.
        if (m_ARPresentationCanvasGroup) m_ARPresentationCanvasGroup->alpha = a0 * (1 - std::min(t, 1.0f));
        co_await Engine::NextFrame{};
    }
}

void ARPresentationManagerNew::SetupPresentation() {
    if (m_Started) return;
    m_Started = true;
    if (m_NewUIPanel) m_NewUIPanel->SetActive(true);
    DebugManager::Log("SetupPresentation");
    m_Product = SavedData::Product();
    if (m_Product) {
        if (m_Title) m_Title->SetText(m_Product->title);
        if (m_Description) m_Description->SetText(m_Product->description);
    }
    PresentationMedia::ShowMissing(m_MissingNotice, m_MissingNoticeText, m_Product);
    m_Index = 0;
    const std::size_t count = PresentationMedia::AssetCount(m_Product);
    // More assets than marks: marks that could not say which one is on screen are left out.
    const std::size_t shown = count <= m_PageMarks.size() ? count : 0;
    for (std::size_t i = 0; i < m_PageMarks.size(); ++i) {
        auto* mark = m_PageMarks[i].Get();
        if (!mark) continue;
        // With three marks shown the anchors come out at 0.3, 0.5 and 0.7; with four, at 0.2, 0.4,
        // 0.6 and 0.8.
        mark->gameObject().SetActive(i < shown);
        // Centred as a row, a fifth of the footer apart.
        const float x = 0.5f + (static_cast<float>(i) - (static_cast<float>(shown) - 1) / 2) * 0.2f;
        if (auto* rect = mark->gameObject().GetComponent<Engine::RectTransform>())
            rect->SetAnchors({x, 0.5f}, {x, 0.5f});
    }
    ShowPageMark();
    m_StepTask = StartCoroutine(ShowAsset(PresentationMedia::DurationAt(m_Product, 0)));
}

Engine::Task ARPresentationManagerNew::ShowAsset(double seconds) {
    DebugManager::Log("Show asset");
    m_Media.DisableDisplay();
    m_Media.StopMedia();
    m_ShowingAsset = false;
    const std::size_t count = PresentationMedia::AssetCount(m_Product);
    // A product without assets skips this and finishes straight away.
    if (static_cast<std::size_t>(m_Index) < count) {
        ShowPageMark();
        co_await m_Media.Show(*PresentationMedia::AssetAt(m_Product, m_Index), seconds,
                              "Video " + std::to_string(m_PresentationTemplate), m_ShowingAsset);
        ++m_Index;
        if (static_cast<std::size_t>(m_Index) < count) {
            m_StepTask = StartCoroutine(ShowAsset(PresentationMedia::DurationAt(m_Product, m_Index)));
            co_return;
        }
    }
    // Let go of first: OnPresentationFinish stops whatever step the handle holds, which here would
    // be this running coroutine, and the hint after it must still be set.
    m_StepTask = {};
    OnPresentationFinish();
    // Over by itself, not reset: say so where the user looks for what to do next.
    if (m_ARImagesManager) m_ARImagesManager->EnablePlayHint(true, "PRESENTATION-ENDED-HINT");
}

void ARPresentationManagerNew::ShowPageMark() {
    for (std::size_t i = 0; i < m_PageMarks.size(); ++i)
        if (auto* mark = m_PageMarks[i].Get()) mark->color.a = static_cast<int>(i) == m_Index ? 1.0f : 0.3f;
}

void ARPresentationManagerNew::OnPresentationFinish() {
    // Nothing is under way, so there is nothing to undo. Either flag is enough, because a reset in
    // flight comes before m_Started is set.
    if (!m_Animating && !m_Started) return;
    // A reset during the flight or the fade ends them too, not just the asset steps.
    m_StepTask.Stop();
    m_FlightTask.Stop();
    m_FadeTask.Stop();
    m_ShowingAsset = false;
    m_Media.DisableDisplay();
    m_Media.StopMedia();
    if (m_AudioSource) {
        m_AudioSource->mute = true;
        m_AudioSource->ApplyVolume();
    }
    // Cleared after the media have been stopped.
    m_Media.ClearVideo();
    if (m_NewUIPanel) m_NewUIPanel->SetActive(false);
    if (m_ResetButton) m_ResetButton->gameObject().SetActive(false);
    // Both flags must be down before Setup is called below: m_Animating so that it takes the
    // marker's pose again, m_Initialized so that it goes past its early return and clears
    // m_Started.
    m_Animating = false;
    m_Initialized = false;
    m_Index = 0;
    // Back to its place in the scene, keeping the pose: scripts and the scanner find it there.
    transform().SetParent(m_HomeParent ? &m_HomeParent->transform() : nullptr, true);
    for (auto& object : m_HideWhilePresenting)
        if (object) object->SetActive(true);
    if (m_StartButton) m_StartButton->interactable = true;
    // The usual hint; when the show ended by itself, ShowAsset replaces it right afterwards.
    if (m_ARImagesManager) m_ARImagesManager->EnablePlayHint(true);
    if (m_ARPresentationCanvasGroup) m_ARPresentationCanvasGroup->alpha = 1;
    Setup(m_AugmentedImage.Get(), m_Anchor ? &m_Anchor->transform() : nullptr);
    if (m_AuraEffect) {
        // Back on the player after Setup has given that its pose and scale, with the local scale
        // saved at take-off.
        m_AuraEffect->transform().SetParent(&transform(), false);
        m_AuraEffect->transform().localPosition = Vector3::Zero();
        m_AuraEffect->transform().localRotation = Quaternion::Identity();
        m_AuraEffect->transform().localScale = m_AuraScale;
    }
}

ARPresentationManagerNew::State ARPresentationManagerNew::state() const {
    // Asked before m_Animating, which is still true during the show and would otherwise make it
    // look like a flight.
    if (m_Started) return State::Presenting;
    if (m_Animating) return State::Flying;
    if (!m_Initialized) return State::Waiting;
    return gameObject().IsActiveInHierarchy() ? State::Ready : State::SetUp;
}

const ProductAsset* ARPresentationManagerNew::currentAsset() const {
    return m_ShowingAsset ? PresentationMedia::AssetAt(m_Product, m_Index) : nullptr;
}

void ARPresentationManagerNew::OnEnable() {
    // The effects are switched on once, and not for a player that is activated before Setup has
    // run.
    if (m_FxShown || !m_Initialized) return;
    m_FxShown = true;
    if (m_ARFXCamera) m_ARFXCamera->SetActive(true);
    if (m_ARFXParticle) m_ARFXParticle->SetActive(true);
}

void ARPresentationManagerNew::Update() {
    m_Media.FollowVideo(currentAsset());
}

void ARPresentationManagerNew::ShowResting(bool shown) {
    if (shown == m_RestingShown) return;
    m_RestingShown = shown;
    if (m_ARPresentationCanvasGroup) m_ARPresentationCanvasGroup->gameObject().SetActive(shown);
    if (m_AuraEffect) m_AuraEffect->SetActive(shown);
    // Left alone until OnEnable has switched the effects on, so that a marker coming into view
    // does not start them early.
    if (m_ARFXParticle && m_FxShown) m_ARFXParticle->SetActive(shown);
}

void ARPresentationManagerNew::LateUpdate() {
    const auto* tracked = m_AugmentedImage.Get();
    // Any state other than None counts as there, so a marker that is held but not tracked at the
    // moment does not hide the player.
    const bool markerThere = m_Anchor && tracked && tracked->trackingState() != Engine::TrackingState::None;
    if (m_Animating) {
        if (m_AuraEffect && m_Anchor) {
            // Switched on each frame, which also brings it back if ShowResting had hidden it or
            // the anchor had been gone for a while.
            m_AuraEffect->SetActive(true);
            m_AuraEffect->transform().SetPosition(m_Anchor->transform().position());
            m_AuraEffect->transform().SetRotation(m_Anchor->transform().rotation());
        } else if (m_AuraEffect) {
            m_AuraEffect->SetActive(false);
        }
        return;
    }
    // At rest, a marker that has gone takes the player out of view until it is found again;
    // one that is only briefly out of sight leaves it where it was.
    if (m_Initialized) ShowResting(markerThere);
}

void ARPresentationManagerNew::OnDestroy() {
    m_Media.Release();
}

} // namespace Zentrel::Framework::Managers
