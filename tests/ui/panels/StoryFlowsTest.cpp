// The story panel on the headless engine against the demo backend: a picture from the file
// chooser (a test stand-in for the desktop's), checks before the upload, the upload itself and
// its cancelling.
#include "CatalogueFixture.h"
#include "core/MessageType.h"
#include "engine/core/MessageBus.h"
#include "engine/device/FileChooser.h"
#include "engine/render/PngWriter.h"
#include "engine/storage/Paths.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace {

using Engine::FileChooser;
using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::StoryPanel;
using ZentrelTest::PumpUntil;
using ZentrelTest::SettleQuiet;

// Answers every pick with what the test put in `next`.
class ChosenFile : public FileChooser {
public:
    // Set before the pick button is pressed; each call returns a copy, so the same answer is
    // repeated until a test changes it.
    Result next;
    // Atomic, so that a test can poll it even when the pick runs on another thread.
    std::atomic<int> asked{0};
    Result PickPicture(const std::string&, const std::function<bool()>&) override {
        ++asked;
        return next;
    }
};

// Reads the file unchanged, in binary mode. A file that cannot be opened gives an empty vector,
// not an error.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StoryFlowsTest : public ZentrelTest::CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        SignedInOn(Seed());
        chooser = &engine->services().Set<FileChooser>(std::make_unique<ChosenFile>());
        // Never the pictures of whoever runs the tests.
        Engine::Paths::SetPicturesPath((dir / "no-pictures").string());
        picture = dir / "sun \"set\".jpg";
        std::filesystem::copy_file(std::string(ZENTREL_BACKEND_SEED_DIR) + "/media/cover-3.jpg", picture);
    }
    // The story panel opened from a product card, as the user reaches it.
    void OpenFor(int productId) {
        SavedData::StoryCouponId() = productId;
        Engine::MessageBus::Instance().Post(Vextan::Framework::MessageType::MenuPostStory);
        ASSERT_TRUE(Story()->m_StoryPanel->IsActiveSelf());
    }
    void Pick(const std::filesystem::path& file) {
        chooser->next = {FileChooser::Status::Picked, file.string(), {}};
        const int before = chooser->asked;
        Story()->m_PickImageFromGalleryButton->Press();
        ASSERT_TRUE(PumpUntil([&] { return chooser->asked > before && !Story()->Picking(); }));
    }
    bool ButtonsWork() {
        auto* s = Story();
        return s->m_SaveStoryButton->interactable && s->m_PickImageFromGalleryButton->interactable &&
               s->m_CancelStoryButton->interactable;
    }
    // What the panel says for `key`: its text with the photo size limit in.
    std::string Said(const std::string& key) {
        return fmt::format(fmt::runtime(LocalisationManager::T(key)),
                           StoryPanel::SizeText(Story()->MaxFileBytes()));
    }
    // A picture file of `bytes` bytes: the test photo's own, then zeros.
    std::filesystem::path PictureOf(const std::string& name, std::uint64_t bytes) {
        auto file = dir / name;
        auto data = Bytes(picture);
        data.resize(static_cast<std::size_t>(bytes), 0);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        return file;
    }
    std::string PopUpAfter(const std::function<void()>& action) {
        action();
        if (!WaitPopUp()) return "(no pop-up)";
        std::string text = PopUpText();
        ClosePopUp();
        return text;
    }

    ChosenFile* chooser = nullptr;
    std::filesystem::path picture;
};

TEST_F(StoryFlowsTest, APickedPhotoIsPostedWithItsCaptionForTheProductAndTheExactBytes) {
    OpenFor(3);
    EXPECT_FALSE(Story()->m_GalleryImage->gameObject().IsActiveSelf());
    // The panel names the product the story is about.
    std::string name;
    for (const auto& info : SavedData::ProductInfos())
        if (info.productId == 3) name = info.name;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Story()->m_HintText->text().substr(0, Story()->m_HintText->text().find('\n')),
              "A story about <b>" + Engine::Text::EscapeMarkup(name) + "</b>");
    Pick(picture);
    ASSERT_TRUE(Story()->m_GalleryImage->gameObject().IsActiveSelf());
    EXPECT_EQ(Story()->m_GalleryImage->texture->width(), 480);
    EXPECT_FLOAT_EQ(Story()->m_Fitter->aspectRatio, 480.0f / 320.0f);
    EXPECT_EQ(Story()->galleryImagePath, picture.string());

    Story()->m_StoryText->SetText("Saffron from Kozani, «καλό»");
    EXPECT_FALSE(Story()->m_ProgressText->gameObject().IsActiveInHierarchy());
    Story()->m_SaveStoryButton->Press();
    EXPECT_FALSE(ButtonsWork()) << "no second post, and no way out, while one runs";
    ASSERT_TRUE(PumpUntil([&] { return Story()->Uploading(); }));
    // The share sent shows while the upload runs.
    ASSERT_TRUE(Story()->m_ProgressText->gameObject().IsActiveInHierarchy());
    const std::string sending = LocalisationManager::T("STORY-SENDING");
    const std::string shown = Story()->m_ProgressText->text();
    ASSERT_EQ(shown.substr(0, sending.find("{0}")), sending.substr(0, sending.find("{0}"))) << shown;
    const int percent = std::stoi(shown.substr(sending.find("{0}")));
    EXPECT_TRUE(percent >= 0 && percent <= 100) << shown;
    ASSERT_TRUE(WaitPopUp());
    EXPECT_FALSE(Story()->m_ProgressText->gameObject().IsActiveInHierarchy());
    EXPECT_EQ(PopUpText(), Said("STORY-POSTED"));
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(Story()->m_StoryPanel->IsActiveSelf());
    EXPECT_TRUE(ButtonsWork());

    auto stories = backend->Stories();
    ASSERT_EQ(stories.size(), 1u);
    EXPECT_EQ(stories[0].productId, 3);
    EXPECT_EQ(stories[0].caption, "Saffron from Kozani, «καλό»");
    const auto sent = Bytes(picture);
    EXPECT_EQ(std::vector<std::uint8_t>(stories[0].data.begin(), stories[0].data.end()), sent);
    EXPECT_EQ(stories[0].fileName.find('"'), std::string::npos) << stories[0].fileName;
    EXPECT_EQ(StoryPanel::UploadFileName(picture.string()), "sun set.jpg");
    EXPECT_EQ(StoryPanel::UploadFileName("/tmp/a\r\nContent-Type: image\".jpg"), "aContent-Type: image.jpg");

    // The next opening starts without the last picture.
    ClosePopUp();
    OpenFor(3);
    EXPECT_FALSE(Story()->galleryImagePath.has_value());
    EXPECT_FALSE(Story()->m_GalleryImage->gameObject().IsActiveSelf());
    EXPECT_EQ(PopUpAfter([&] { Story()->m_SaveStoryButton->Press(); }),
              LocalisationManager::T("STORY-NO-PICTURE"));
    EXPECT_EQ(backend->Stories().size(), 1u);
}

TEST_F(StoryFlowsTest, PicturesThatCannotGoAreRefusedBeforeAnyUploadAndTheButtonsStayUsable) {
    OpenFor(1);
    // The demo backend's own limit, stated before a photo is chosen; the photo of 11 MB that
    // it would refuse goes nowhere.
    ASSERT_TRUE(PumpUntil([&] { return Story()->LimitStated(); }));
    EXPECT_EQ(Story()->MaxFileBytes(), 7u * 1024 * 1024);
    EXPECT_NE(Story()->m_HintText->text().find("7\u00A0MB"), std::string::npos)
        << Story()->m_HintText->text();
    auto big = PictureOf("big.jpg", 11'000'000);
    auto justOver = PictureOf("over.jpg", Story()->MaxFileBytes() + 1);
    // A small file whose header declares a side over 8,000 pixels.
    auto wide = dir / "wide.png";
    {
        Engine::Texture strip(8001, 1);
        ASSERT_TRUE(Engine::PngWriter::Write(wide.string(), strip));
    }
    auto text = dir / "notes.jpg";
    std::ofstream(text) << "not a picture";
    struct Case {
        std::filesystem::path file;
        const char* key;
    };
    for (const Case& c : {Case{big, "STORY-PICTURE-TOO-LARGE"}, Case{justOver, "STORY-PICTURE-TOO-LARGE"},
                          Case{wide, "STORY-PICTURE-TOO-LARGE"}, Case{text, "STORY-PICTURE-UNREADABLE"},
                          Case{dir / "gone.jpg", "STORY-PICTURE-UNREADABLE"}}) {
        chooser->next = {FileChooser::Status::Picked, c.file.string(), {}};
        EXPECT_EQ(PopUpAfter([&] { Story()->m_PickImageFromGalleryButton->Press(); }), Said(c.key)) << c.file;
        EXPECT_FALSE(Story()->m_GalleryImage->gameObject().IsActiveSelf()) << c.file;
        EXPECT_TRUE(ButtonsWork()) << c.file;
    }

    // Picked, then changed behind the panel's back: checked again at posting.
    Pick(picture);
    std::filesystem::resize_file(picture, Story()->MaxFileBytes() + 10);
    EXPECT_EQ(PopUpAfter([&] { Story()->m_SaveStoryButton->Press(); }), Said("STORY-PICTURE-TOO-LARGE"));
    EXPECT_TRUE(ButtonsWork());
    std::filesystem::remove(picture);
    EXPECT_EQ(PopUpAfter([&] { Story()->m_SaveStoryButton->Press(); }),
              LocalisationManager::T("STORY-PICTURE-UNREADABLE"));
    EXPECT_TRUE(ButtonsWork());
    EXPECT_TRUE(Story()->m_StoryPanel->IsActiveSelf());
    EXPECT_TRUE(backend->Stories().empty());

    // No chooser on this desktop, and no pictures in the pictures folder.
    chooser->next = {FileChooser::Status::Unavailable, {}, "no portal"};
    EXPECT_EQ(PopUpAfter([&] { Story()->m_PickImageFromGalleryButton->Press(); }),
              fmt::format(fmt::runtime(LocalisationManager::T("STORY-NO-PICTURES-IN-FOLDER")),
                          (dir / "no-pictures").string()));
    // Closed without a choice: nothing to say.
    chooser->next = {FileChooser::Status::Cancelled, {}, {}};
    Story()->m_PickImageFromGalleryButton->Press();
    ASSERT_TRUE(SettleQuiet());
    EXPECT_EQ(PopUps::currentMessage(), nullptr) << PopUpText();
}

TEST_F(StoryFlowsTest, ARefusedStorySaysWhyAndALimitTheServerLowersIsLearnedAndNamed) {
    auto post = [&] { Story()->m_SaveStoryButton->Press(); };
    // A product the catalogue no longer holds: no retry can help, and the panel says so.
    OpenFor(987654);
    Pick(picture);
    EXPECT_EQ(PopUpAfter(post), Said("STORY-REFUSED-NO-PRODUCT"));
    EXPECT_TRUE(ButtonsWork());

    // The server comes back taking smaller photos than the panel last heard of.
    OpenFor(2);
    ASSERT_TRUE(SettleQuiet()); // this opening's question about the limit answered too
    EXPECT_EQ(Story()->MaxFileBytes(), 7u * 1024 * 1024);
    const int port = backend->Port();
    backend.reset();
    tuneBackend = [port](Zentrel::Backend::BackendOptions& o) {
        o.port = port;
        o.maxStoryPictureBytes = 1536 * 1024;
    };
    StartBackendWith(Seed());
    Pick(PictureOf("two.jpg", 2 * 1024 * 1024));
    const std::string refused = PopUpAfter(post);
    EXPECT_EQ(Story()->MaxFileBytes(), 1536u * 1024);
    EXPECT_EQ(refused, Said("STORY-REFUSED-TOO-LARGE"));
    EXPECT_NE(refused.find("1.5\u00A0MB"), std::string::npos) << refused;
    EXPECT_NE(Story()->m_HintText->text().find("1.5\u00A0MB"), std::string::npos)
        << Story()->m_HintText->text();
    EXPECT_TRUE(ButtonsWork());
    EXPECT_TRUE(backend->Stories().empty());
    // From now on the photo is refused before it is sent, and the limit reads as Greek writes it.
    EXPECT_EQ(PopUpAfter(post), Said("STORY-PICTURE-TOO-LARGE"));
    ASSERT_TRUE(LocalisationManager::LoadDicionary("Localisation/", "el-GR"));
    EXPECT_NE(Story()->m_HintText->text().find("1,5\u00A0MB"), std::string::npos)
        << Story()->m_HintText->text();
    const std::string hint = Story()->m_HintText->text();
    EXPECT_EQ(hint.substr(hint.find('\n') + 1),
              fmt::format(fmt::runtime(LocalisationManager::T("STORY-HINT")), "1,5\u00A0MB"));
}

TEST_F(StoryFlowsTest, AFailedUploadIsShownAndThePanelKeepsCaptionAndPicture) {
    OpenFor(2);
    Pick(picture);
    Story()->m_StoryText->SetText("kept");
    // Destroying the server this way leaves `backend` empty, so nothing further down in this test
    // may use it.
    auto stopped = std::move(backend); // nothing answers any more
    stopped.reset();
    EXPECT_EQ(PopUpAfter([&] { Story()->m_SaveStoryButton->Press(); }),
              LocalisationManager::T("STORY-POST-FAILED"));
    EXPECT_TRUE(ButtonsWork());
    EXPECT_TRUE(Story()->m_StoryPanel->IsActiveSelf());
    EXPECT_EQ(Story()->m_StoryText->text(), "kept");
    EXPECT_TRUE(Story()->galleryImagePath.has_value());
}

TEST_F(StoryFlowsTest, LeavingThePanelCancelsTheUpload) {
    OpenFor(2);
    Pick(picture);
    Story()->m_SaveStoryButton->Press();
    // Waits until the upload is really running; leaving earlier would cancel nothing and prove
    // nothing.
    ASSERT_TRUE(PumpUntil([&] { return Story()->Uploading(); }));
    // Another panel takes over; an answer to the upload must not close it or say anything.
    Engine::MessageBus::Instance().Post(Vextan::Framework::MessageType::MenuShops);
    // No frame runs between the post and this check, so the cancelling has to happen while the
    // message is delivered.
    EXPECT_FALSE(Story()->Uploading());
    EXPECT_TRUE(ButtonsWork());
    // A full second leaves time for a late answer to show up.
    EXPECT_FALSE(WaitPopUp(1)) << "neither success nor failure of an upload nobody waits for";
    EXPECT_TRUE(Shops()->m_ShopsPanel->IsActiveSelf());
    EXPECT_FALSE(MenuShown());
}

// Without a file chooser the panel lists the pictures of the user's pictures folder, one button
// per picture file by its name; the one pressed is read and checked as a chosen file is. A folder
// without pictures is named in the message.
TEST_F(StoryFlowsTest, WithoutAFileChooserThePicturesFolderIsListedAndOneIsPicked) {
    const auto folder = dir / "Pictures";
    std::filesystem::create_directories(folder);
    Engine::Paths::SetPicturesPath(folder.string());
    chooser->next = {FileChooser::Status::Unavailable, {}, "no portal"};
    OpenFor(3);
    auto* s = Story();
    EXPECT_EQ(
        PopUpAfter([&] { s->m_PickImageFromGalleryButton->Press(); }),
        fmt::format(fmt::runtime(LocalisationManager::T("STORY-NO-PICTURES-IN-FOLDER")), folder.string()));
    EXPECT_FALSE(s->m_PictureList->IsActiveSelf());

    std::filesystem::copy_file(picture, folder / "b-honey.jpg");
    PictureOf("Pictures/c-big.PNG", s->MaxFileBytes() + 1);
    std::ofstream(folder / "a-notes.txt") << "not a picture";
    std::filesystem::create_directories(folder / "d-folder.jpg");
    auto listed = [&] {
        std::vector<std::string> out;
        for (const auto& child : s->m_PictureListContent->children())
            if (!child->IsMarkedForDestroy())
                out.push_back(child->name() + " " +
                              child->GetComponentInChildren<Engine::Text>(true)->text());
        return out;
    };
    for (int round = 0; round < 2; ++round) {
        s->m_PickImageFromGalleryButton->Press();
        ASSERT_TRUE(PumpUntil([&] { return s->m_PictureList->IsActiveSelf(); })) << round;
        EXPECT_EQ(listed(), (std::vector<std::string>{"Picture-1 b-honey.jpg", "Picture-2 c-big.PNG"}))
            << round;
        if (round == 0) {
            // Too large: refused as a chosen one would be, and the list is gone.
            EXPECT_EQ(
                PopUpAfter([&] {
                    s->m_PictureListContent->FindChild("Picture-2")->GetComponent<Engine::Button>()->Press();
                }),
                Said("STORY-PICTURE-TOO-LARGE"));
            EXPECT_FALSE(s->m_PictureList->IsActiveSelf());
            EXPECT_FALSE(s->galleryImagePath.has_value());
        }
    }
    s->m_PictureListContent->FindChild("Picture-1")->GetComponent<Engine::Button>()->Press();
    ASSERT_TRUE(PumpUntil([&] { return s->galleryImagePath.has_value(); }));
    EXPECT_EQ(*s->galleryImagePath, (folder / "b-honey.jpg").string());
    EXPECT_TRUE(s->m_GalleryImage->gameObject().IsActiveSelf());
    EXPECT_EQ(s->m_GalleryImage->texture->width(), 480);
    EXPECT_FALSE(s->m_PictureList->IsActiveSelf());
}

} // namespace
