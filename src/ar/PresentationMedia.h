#pragma once

#include "data/Product.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <cstddef>
#include <optional>
#include <string>

namespace Zentrel::Framework::Managers {

// How a presentation player puts a product's asset on its widgets: the picture, the video in its
// texture, the sound. Each player holds one over its own fields, so the scenes keep wiring the
// player's fields and this reads them as they are at the time of the call.
class PresentationMedia {
public:
    struct Widgets {
        Engine::Ref<Engine::Image>& image;
        Engine::Ref<Engine::AspectRatioFitter>& imageAspectRatioFilter;
        Engine::Ref<Engine::RawImage>& video;
        Engine::Ref<Engine::AspectRatioFitter>& videoAspectRatioFilter;
        Engine::Ref<Engine::VideoPlayer>& videoPlayer;
        Engine::Ref<Engine::AudioSource>& audioSource;
    };

    explicit PresentationMedia(Widgets widgets) : m_Widgets(widgets) {}
    PresentationMedia(const PresentationMedia&) = delete;
    PresentationMedia& operator=(const PresentationMedia&) = delete;

    static std::size_t AssetCount(const std::optional<Data::Product>& product);
    // The product's asset at `index`, if it has one there.
    static const Data::ProductAsset* AssetAt(const std::optional<Data::Product>& product, int index);
    // How long the product's asset at `index` is shown; 0 where it has none.
    static double DurationAt(const std::optional<Data::Product>& product, int index);
    // Why the asset cannot be shown (its download failed, or nothing plays its type); empty if it can.
    static std::string Unplayable(const Data::ProductAsset& asset);
    // The product's pictures and videos whose download (or the writing of it) failed.
    static int MissingCount(const std::optional<Data::Product>& product);
    // Says on `notice` how many items of the product will be left out, shown only when any is;
    // the rest plays as usual, and the user does not wonder where the video went.
    static void ShowMissing(Engine::Ref<Engine::GameObject>& notice, Engine::Ref<Engine::Text>& text,
                            const std::optional<Data::Product>& product);

    // A player's step through the product: the asset on the widgets for `seconds`, with `showing`
    // set while it is there. One that cannot be shown is passed over at once, and the log says why.
    Engine::Task Show(const Data::ProductAsset& asset, double seconds, std::string textureName,
                      bool& showing);
    // The asset on the widgets: its picture or its video, then its sound.
    void Present(const Data::ProductAsset& asset, const std::string& textureName);
    // The texture is made on the first video, named `textureName`, and kept for every later one.
    void PlayVideo(const Data::ProductAsset& asset, const std::string& textureName);
    void PlayAudio(const Data::ProductAsset& asset);
    void ShowImage(const Data::ProductAsset& asset);
    void SetSpriteByTexture(const Engine::TexturePtr& texture);
    void DisableDisplay();
    void StopMedia();
    // Once a frame, with the asset on screen now (if any): while it is a video, the video shows
    // from its first picture on, at the clip's proportions.
    void FollowVideo(const Data::ProductAsset* current);
    // The video stops, and its picture memory goes until the next video.
    void ClearVideo();
    // The player is going: the video stops and its texture goes.
    void Release();

private:
    Widgets m_Widgets;
    Engine::TexturePtr m_VideoTexture;
};

} // namespace Zentrel::Framework::Managers
