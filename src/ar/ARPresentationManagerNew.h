#pragma once

#include "ar/PresentationMedia.h"
#include "data/Product.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Task.h"
#include "engine/core/TaskHandle.h"
#include "engine/core/Transform.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Texture.h"
#include "engine/tracking/TrackedImage.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Framework::Managers {

class ARImagesManager;

// The presentation player of one template. It rests on the detected marker and follows it; its
// start button flies it to the screen target, fades its cover and shows the product's pictures
// and videos one after another, each for its duration and with its sound; at the end, or on
// reset, it goes back to the marker, ready to play again.
class ARPresentationManagerNew : public Engine::Component {
public:
    enum class State { Waiting, SetUp, Ready, Flying, Presenting };

    Engine::Ref<ARImagesManager> m_ARImagesManager;
    std::int32_t m_PresentationTemplate = 0;
    Engine::Ref<Engine::Image> m_Image;
    Engine::Ref<Engine::AspectRatioFitter> m_ImageAspectRatioFilter;
    Engine::Ref<Engine::RawImage> m_Video;
    Engine::Ref<Engine::AspectRatioFitter> m_VideoAspectRatioFilter;
    Engine::Ref<Engine::VideoPlayer> m_VideoPlayer;
    Engine::Ref<Engine::Text> m_Title;
    Engine::Ref<Engine::Text> m_Description;
    // Over the media: how many items could not be shown, while the rest plays.
    Engine::Ref<Engine::GameObject> m_MissingNotice;
    Engine::Ref<Engine::Text> m_MissingNoticeText;
    Engine::Ref<Engine::AudioSource> m_AudioSource;
    Engine::Ref<Engine::Button> m_StartButton;
    Engine::Ref<Engine::Button> m_ResetButton;
    Engine::Ref<Engine::GameObject> m_ScreenTarget;
    Engine::Ref<Engine::GameObject> m_NewUIPanel;
    Engine::Ref<Engine::CanvasGroup> m_ARPresentationCanvasGroup;
    Engine::Ref<Engine::GameObject> m_AuraEffect;
    Engine::Ref<Engine::GameObject> m_ARFXCamera;
    Engine::Ref<Engine::GameObject> m_ARFXParticle;
    // Scanner widgets that mean nothing while a presentation runs (the marker's corner dots).
    std::vector<Engine::Ref<Engine::GameObject>> m_HideWhilePresenting;
    // The card's footer marks, one per asset while there are no more assets than marks: the
    // mark of the asset on screen is the solid one.
    std::vector<Engine::Ref<Engine::Image>> m_PageMarks;

    static constexpr float m_TransitionDuration = 2.0f;
    static constexpr float m_FadeDuration = 0.5f;

    Engine::Ref<Engine::TrackedImage> m_AugmentedImage;
    Engine::Ref<Engine::GameObject> m_Anchor;
    std::optional<Data::Product> m_Product;
    int m_Index = 0;
    bool m_Started = false;
    bool m_Initialized = false;
    bool m_Animating = false;

    // Puts the player on the marker, sized to it; a player of another template stays where it is.
    void Setup(Engine::TrackedImage* image, Engine::Transform* anchor);
    void OnTrackedImageUpdate(Engine::Transform* updatedImage);
    // The product's marker was found again after it had been lost: the player rests on it now.
    void Reanchor(Engine::TrackedImage* image);
    void MoveToScreen();
    void OnPresentationFinish();

    State state() const;
    // The asset on screen now (image, video or its sound), if any.
    const Data::ProductAsset* currentAsset() const;

protected:
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Engine::Task TransitionToScreen();
    Engine::Task FadeToStart();
    Engine::Task ShowAsset(double seconds);
    void SetupPresentation();
    void ShowPageMark();
    bool IsOurMarker(const Engine::Transform& image) const;
    void ShowResting(bool shown);

    Engine::TaskHandle m_StepTask;
    Engine::TaskHandle m_FlightTask;
    Engine::TaskHandle m_FadeTask;
    Engine::Subscription m_StartListener;
    Engine::Subscription m_ResetListener;
    PresentationMedia m_Media{
        {m_Image, m_ImageAspectRatioFilter, m_Video, m_VideoAspectRatioFilter, m_VideoPlayer, m_AudioSource}};
    Engine::Vector3 m_AuraScale{1, 1, 1};
    Engine::Ref<Engine::GameObject> m_HomeParent; // where the player sits in the scene at rest
    bool m_ShowingAsset = false;
    bool m_FxShown = false;
    bool m_RestingShown = true;
};

} // namespace Zentrel::Framework::Managers
