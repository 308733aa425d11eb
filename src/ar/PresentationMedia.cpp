/*
 * Looks up a product's assets in SavedData, where downloaded pictures and videos are keyed by
 * asset id and sounds by audio path, and puts them on the player's widgets. Show is the timed
 * path: it turns away what Unplayable rejects, then Present starts the picture or video and after
 * it the sound. A video's widget appears later, when the per-frame FollowVideo sees a first
 * picture. Nothing is hidden or stopped when an asset's time ends; that takes DisableDisplay and
 * StopMedia. One video texture is shared by all videos until Release.
 */
#include "ar/PresentationMedia.h"

#include "data/AssetType.h"
#include "data/SavedData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "localisation/LocalisationManager.h"
#include "ui/widgets/DebugManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace Zentrel::Framework::Managers {

using Zentrel::Framework::Data::AssetType;
using Zentrel::Framework::Data::ProductAsset;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::DebugManager;

// A missing product and a product without an asset list both count as 0, so callers can loop or
// check an index without testing either.
std::size_t PresentationMedia::AssetCount(const std::optional<Data::Product>& product) {
    return product && product->productAssets ? product->productAssets->size() : 0;
}

const ProductAsset* PresentationMedia::AssetAt(const std::optional<Data::Product>& product, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= AssetCount(product)) return nullptr;
    // This points into the product's own list, so it must not be kept once the product or its list
    // is replaced.
    return &(*product->productAssets)[static_cast<std::size_t>(index)];
}

double PresentationMedia::DurationAt(const std::optional<Data::Product>& product, int index) {
    const ProductAsset* asset = AssetAt(product, index);
    return asset ? asset->duration : 0;
}

std::string PresentationMedia::Unplayable(const ProductAsset& asset) {
    switch (asset.type) {
    case AssetType::image:
        return SavedData::AssetImages().contains(asset.id) ? "" : "its picture did not arrive";
    case AssetType::model:
        return "3D models are not part of a presentation";
    default:
        return SavedData::AssetVideos().contains(asset.id) ? "" : "its video did not arrive";
    }
}

// For example, a product with two pictures, one of them not downloaded, and one model gives 1.
int PresentationMedia::MissingCount(const std::optional<Data::Product>& product) {
    int missing = 0;
    for (std::size_t i = 0; i < AssetCount(product); ++i) {
        const ProductAsset& asset = (*product->productAssets)[i];
        // A model is never part of a presentation: nothing is missing when it is left out.
        if (asset.type != AssetType::model && !Unplayable(asset).empty()) ++missing;
    }
    return missing;
}

void PresentationMedia::ShowMissing(Engine::Ref<Engine::GameObject>& notice, Engine::Ref<Engine::Text>& text,
                                    const std::optional<Data::Product>& product) {
    // With nothing missing the text keeps its old words, which is harmless because the notice is
    // hidden. The plural wording is only known at run time, hence fmt::runtime: a malformed
    // placeholder in a translation throws here instead of failing the build.
    const int missing = MissingCount(product);
    if (text && missing > 0)
        text->SetText(missing == 1 ? Vextan::Localisation::LocalisationManager::T("PRESENTATION-ITEM-MISSING")
                                   : fmt::format(fmt::runtime(Vextan::Localisation::LocalisationManager::T(
                                                     "PRESENTATION-ITEMS-MISSING")),
                                                 missing));
    if (notice) notice->SetActive(missing > 0);
}

// `showing` is a reference written again after the wait, so it must outlive the task. The name is
// taken by value, so the coroutine keeps its own copy.
Engine::Task PresentationMedia::Show(const ProductAsset& asset, double seconds, std::string textureName,
                                     bool& showing) {
    if (std::string why = Unplayable(asset); !why.empty()) {
        Engine::Log::Warning("Skipping asset {0}: {1}", asset.id, why);
        DebugManager::Log("Skipping asset " + std::to_string(asset.id));
        // Leaves without waiting and without touching `showing`, so a skipped asset takes no
        // screen time.
        co_return;
    }
    showing = true;
    Engine::Log::Info("Presenting {0} {1} for {2} s", asset.type == AssetType::image ? "image" : "video",
                      asset.id, seconds);
    Present(asset, textureName);
    // A negative duration counts as 0. If the task is stopped during this wait, the line below
    // never runs and `showing` stays true until its owner clears it.
    co_await Engine::Seconds(std::max(0.0, seconds));
    showing = false;
}

void PresentationMedia::Present(const ProductAsset& asset, const std::string& textureName) {
    if (asset.type == AssetType::image)
        ShowImage(asset);
    else
        PlayVideo(asset, textureName);
    PlayAudio(asset);
}

void PresentationMedia::PlayVideo(const ProductAsset& asset, const std::string& textureName) {
    const std::string* path = SavedData::AssetVideos().find(asset.id);
    auto& player = m_Widgets.videoPlayer;
    if (!path || !player) return;
    // Later videos reuse this texture, so `textureName` matters only when there is none yet.
    if (!m_VideoTexture) {
        m_VideoTexture = std::make_shared<Engine::Texture>();
        m_VideoTexture->name = textureName;
        m_VideoTexture->streaming = true;
    }
    player->targetTexture = m_VideoTexture;
    player->url = *path;
    // The clip's own sound only when the asset brings no sound track of its own.
    player->playOwnAudio = !(asset.hasAudio && SavedData::AssetAudios().contains(asset.audioPath));
    if (m_Widgets.video) m_Widgets.video->texture = m_VideoTexture;
    player->Play();
    // The video widget is shown with the first picture (FollowVideo), never with the last one of
    // the previous video.
    DebugManager::Log("Playing video " + *path);
}

void PresentationMedia::PlayAudio(const ProductAsset& asset) {
    auto& source = m_Widgets.audioSource;
    if (!source) return;
    // Unmuted here as well: a source muted by an earlier scene or a reset would otherwise stay silent.
    source->mute = false;
    // Done before the check for a sound, so the source is unmuted even by an asset that has none.
    source->ApplyVolume();
    if (!asset.hasAudio) return;
    const auto* clip = SavedData::AssetAudios().find(asset.audioPath);
    // An entry may exist and still hold no clip; either way the picture or video goes on without
    // this sound.
    if (!clip || !*clip) {
        Engine::Log::Warning("Sound {0} of asset {1} is not available", asset.audioPath, asset.id);
        return;
    }
    source->clip = *clip;
    source->Play();
}

void PresentationMedia::ShowImage(const ProductAsset& asset) {
    const Engine::TexturePtr* texture = SavedData::AssetImages().find(asset.id);
    if (!texture || !*texture) return;
    const auto& tex = **texture;
    DebugManager::Log("Showing image " + (tex.name.empty() ? std::string("Texture") : tex.name) + " (" +
                      std::to_string(tex.width()) + "x" + std::to_string(tex.height()) + ")");
    if (m_Widgets.image) m_Widgets.image->gameObject().SetActive(true);
    SetSpriteByTexture(*texture);
}

void PresentationMedia::SetSpriteByTexture(const Engine::TexturePtr& texture) {
    // A zero height would otherwise be divided by below. A 1920x1080 texture gives a ratio of
    // about 1.78.
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    if (m_Widgets.image)
        m_Widgets.image->sprite =
            std::make_shared<Engine::Sprite>(texture, Engine::Rect{0, 0, w, h}, Engine::Vector2{0.5f, 0.5f});
    if (m_Widgets.imageAspectRatioFilter) m_Widgets.imageAspectRatioFilter->aspectRatio = w / h;
}

// Only hides the widgets; playback goes on until StopMedia.
void PresentationMedia::DisableDisplay() {
    if (m_Widgets.image) m_Widgets.image->gameObject().SetActive(false);
    if (m_Widgets.video) m_Widgets.video->gameObject().SetActive(false);
}

void PresentationMedia::StopMedia() {
    if (m_Widgets.audioSource) m_Widgets.audioSource->Stop();
    if (m_Widgets.videoPlayer && m_Widgets.videoPlayer->IsPlaying()) m_Widgets.videoPlayer->Stop();
}

void PresentationMedia::FollowVideo(const ProductAsset* current) {
    auto& player = m_Widgets.videoPlayer;
    auto& video = m_Widgets.video;
    // With no current asset, or with a picture, the video widget is left as it is.
    if (!current || current->type == AssetType::image || !player || !video) return;
    // Shown with the video's first picture, and not before: the texture still holds the last one
    // of the previous video until then.
    if (player->IsPlaying() && player->frame() >= 0 && !video->gameObject().IsActiveSelf())
        video->gameObject().SetActive(true);
    // Until the player reports a positive ratio, the fitter keeps its previous one.
    if (m_Widgets.videoAspectRatioFilter && player->aspectRatio() > 0)
        m_Widgets.videoAspectRatioFilter->aspectRatio = player->aspectRatio();
}

void PresentationMedia::ClearVideo() {
    if (m_Widgets.videoPlayer) m_Widgets.videoPlayer->Stop();
    // Only the pixels go: the texture object stays, so the next PlayVideo fills the same one.
    if (m_VideoTexture) m_VideoTexture->SetPixels(0, 0, {});
}

void PresentationMedia::Release() {
    if (m_Widgets.videoPlayer) m_Widgets.videoPlayer->Stop();
    // Unlike ClearVideo this gives up the texture itself; a PlayVideo after it would create a new
    // one and hand it to the player and the widget.
    m_VideoTexture.reset();
}

} // namespace Zentrel::Framework::Managers
