#pragma once

#include "ar/PresentationMedia.h"
#include "data/Product.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TaskHandle.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>

namespace Zentrel::Framework::Managers {

// The single-screen presentation: the product in `SavedData.Product` on fixed widgets, asset by
// asset (the first 7 seconds longer), then back to the main scene. Starts when its scene does.
class ARPresentationManager : public Engine::Component {
public:
    static constexpr double kFirstAssetExtraSeconds = 7;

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

    bool m_Started = false;
    std::optional<Data::Product> m_Product;
    int m_Index = 0;

    void SetupPresentation();
    // Leaves the presentation for the main scene at once (the way back).
    void ReturnToMenu();
    const Data::ProductAsset* currentAsset() const;

protected:
    void Start() override { SetupPresentation(); }
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Task ShowAsset(double seconds);
    void GoToMainScene();

    Engine::TaskHandle m_StepTask;
    PresentationMedia m_Media{
        {m_Image, m_ImageAspectRatioFilter, m_Video, m_VideoAspectRatioFilter, m_VideoPlayer, m_AudioSource}};
    bool m_ShowingAsset = false;
    bool m_Leaving = false;
};

} // namespace Zentrel::Framework::Managers
