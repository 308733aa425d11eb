#include "ar/ARPresentationManager.h"

#include "core/MessageType.h"
#include "data/AssetType.h"
#include "data/SavedData.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "localisation/LocalisationManager.h"
#include "ui/widgets/DebugManager.h"
#include "ui/widgets/PopUpMessage.h"

#include <algorithm>

namespace Zentrel::Framework::Managers {

using Vextan::Framework::MessageType;
using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::AssetType;
using Zentrel::Framework::Data::ProductAsset;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::DebugManager;

namespace {

std::size_t AssetCount(const std::optional<Data::Product>& product) {
    return product && product->productAssets ? product->productAssets->size() : 0;
}

} // namespace

void ARPresentationManager::SetupPresentation() {
    if (m_Started) return;
    m_Started = true;
    DebugManager::Log("SetupPresentation");
    Engine::Log::Info("SetupPresentation");
    m_Product = SavedData::Product;
    if (!m_Product) {
        // Reached without a scanned product: say so rather than show an empty screen.
        Engine::Log::Warning("There is no product to present");
        std::make_shared<Vextan::PopUpUI::PopUpMessage>(LocalisationManager::T("PRESENTATION-NO-PRODUCT"))
            ->ShowMessage();
        GoToMainScene();
        return;
    }
    if (m_Title) m_Title->SetText(m_Product->title);
    if (m_Description) m_Description->SetText(m_Product->description);
    m_Index = 0;
    const double first = AssetCount(m_Product) > 0 ? (*m_Product->productAssets)[0].duration : 0;
    m_StepTask = StartCoroutine(ShowAsset(first + kFirstAssetExtraSeconds));
}

std::string ARPresentationManager::Unplayable(const ProductAsset& asset) const {
    switch (asset.type) {
    case AssetType::image:
        return SavedData::AssetImages.contains(asset.id) ? "" : "its picture did not arrive";
    case AssetType::model:
        return "3D models are not part of a presentation";
    default:
        return SavedData::AssetVideos.contains(asset.id) ? "" : "its video did not arrive";
    }
}

Engine::Task ARPresentationManager::ShowAsset(double seconds) {
    DebugManager::Log("Show asset");
    // The video stops too: one that ran on behind a picture would be heard and cost decoding.
    StopMedia();
    DisableDisplay();
    m_ShowingAsset = false;
    const std::size_t count = AssetCount(m_Product);
    if (static_cast<std::size_t>(m_Index) >= count) {
        GoToMainScene();
        co_return;
    }
    const ProductAsset& asset = (*m_Product->productAssets)[static_cast<std::size_t>(m_Index)];
    if (std::string why = Unplayable(asset); !why.empty()) {
        Engine::Log::Warning("Skipping asset {0}: {1}", asset.id, why);
        DebugManager::Log("Skipping asset " + std::to_string(asset.id));
    } else {
        m_ShowingAsset = true;
        if (asset.type == AssetType::image)
            ShowImage();
        else
            PlayVideo();
        PlayAudio();
        co_await Engine::Seconds(std::max(0.0, seconds));
        m_ShowingAsset = false;
    }
    ++m_Index;
    if (static_cast<std::size_t>(m_Index) < count) {
        m_StepTask = StartCoroutine(
            ShowAsset((*m_Product->productAssets)[static_cast<std::size_t>(m_Index)].duration));
        co_return;
    }
    StopMedia();
    GoToMainScene();
}

void ARPresentationManager::PlayVideo() {
    const ProductAsset* asset = currentAsset();
    const std::string* path = asset ? SavedData::AssetVideos.find(asset->id) : nullptr;
    if (!path || !m_VideoPlayer) return;
    if (!m_VideoTexture) {
        m_VideoTexture = std::make_shared<Engine::Texture>();
        m_VideoTexture->name = "Video";
        m_VideoTexture->streaming = true;
    }
    m_VideoPlayer->targetTexture = m_VideoTexture;
    m_VideoPlayer->url = *path;
    m_VideoPlayer->playOwnAudio = !(asset->hasAudio && SavedData::AssetAudios.contains(asset->audioPath));
    if (m_Video) m_Video->texture = m_VideoTexture;
    m_VideoPlayer->Play();
    DebugManager::Log("Playing video " + *path);
}

void ARPresentationManager::PlayAudio() {
    if (!m_AudioSource) return;
    // Unmuted here as well: a source muted by an earlier scene would otherwise stay silent.
    m_AudioSource->mute = false;
    m_AudioSource->ApplyVolume();
    const ProductAsset* asset = currentAsset();
    if (!asset || !asset->hasAudio) return;
    const auto* clip = SavedData::AssetAudios.find(asset->audioPath);
    if (!clip || !*clip) {
        Engine::Log::Warning("Sound {0} of asset {1} is not available", asset->audioPath, asset->id);
        return;
    }
    m_AudioSource->clip = *clip;
    m_AudioSource->Play();
}

void ARPresentationManager::ShowImage() {
    const ProductAsset* asset = currentAsset();
    const Engine::TexturePtr* texture = asset ? SavedData::AssetImages.find(asset->id) : nullptr;
    if (!texture || !*texture) return;
    const auto& tex = **texture;
    DebugManager::Log("Showing image " + (tex.name.empty() ? std::string("Texture") : tex.name) + " (" +
                      std::to_string(tex.width()) + "x" + std::to_string(tex.height()) + ")");
    if (m_Image) m_Image->gameObject().SetActive(true);
    SetSpriteByTexture(*texture);
}

void ARPresentationManager::SetSpriteByTexture(const Engine::TexturePtr& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    if (m_Image)
        m_Image->sprite =
            std::make_shared<Engine::Sprite>(texture, Engine::Rect{0, 0, w, h}, Engine::Vector2{0.5f, 0.5f});
    if (m_ImageAspectRatioFilter) m_ImageAspectRatioFilter->aspectRatio = w / h;
}

void ARPresentationManager::DisableDisplay() {
    if (m_Image) m_Image->gameObject().SetActive(false);
    if (m_Video) m_Video->gameObject().SetActive(false);
}

void ARPresentationManager::StopMedia() {
    if (m_AudioSource) m_AudioSource->Stop();
    if (m_VideoPlayer && m_VideoPlayer->IsPlaying()) m_VideoPlayer->Stop();
}

const ProductAsset* ARPresentationManager::currentAsset() const {
    if (!m_ShowingAsset || !m_Product || static_cast<std::size_t>(m_Index) >= AssetCount(m_Product))
        return nullptr;
    return &(*m_Product->productAssets)[static_cast<std::size_t>(m_Index)];
}

void ARPresentationManager::ReturnToMenu() {
    m_StepTask.Stop();
    StopMedia();
    GoToMainScene();
}

void ARPresentationManager::GoToMainScene() {
    if (m_Leaving) return;
    m_Leaving = true;
    Engine::MessageBus::Instance().Post<std::string>(MessageType::ChangeScene, std::string("Main-New"));
}

void ARPresentationManager::Update() {
    const Data::ProductAsset* asset = currentAsset();
    if (!asset || asset->type == Data::AssetType::image || !m_VideoPlayer || !m_Video) return;
    // Shown with the video's first picture, and not before: the texture still holds the last one
    // of the previous video until then.
    if (m_VideoPlayer->IsPlaying() && m_VideoPlayer->frame() >= 0 && !m_Video->gameObject().IsActiveSelf())
        m_Video->gameObject().SetActive(true);
    if (m_VideoAspectRatioFilter && m_VideoPlayer->aspectRatio() > 0)
        m_VideoAspectRatioFilter->aspectRatio = m_VideoPlayer->aspectRatio();
}

void ARPresentationManager::OnDestroy() {
    if (m_VideoPlayer) m_VideoPlayer->Stop();
    m_VideoTexture.reset();
}

} // namespace Zentrel::Framework::Managers
