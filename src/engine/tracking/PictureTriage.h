#pragma once

#include "engine/media/EncodedPicture.h"
#include "engine/tracking/BinaryDescriptor.h"
#include "engine/tracking/CameraFrame.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// The order in which waiting pictures get their full check (decode, features at two scales,
// assessment, indexing: several milliseconds each). With a catalogue being added, the marker the
// camera films would otherwise wait for every picture downloaded before it.
//
// Without a view this is a plain queue in the order pictures were added. Once the camera's view
// is given, each waiting picture first gets a cheap look: decoded small, a few dozen features of
// one scale, matched against the features of the view. Pictures that look like the view are
// checked first, best first; the rest keep their order. A look decides only the order: a picture
// becomes a reference through its own full check or not at all.
//
// Every method may be called from any thread; the looks are taken by the check jobs themselves.
class PictureTriage {
public:
    struct Item {
        EncodedPicturePtr picture;
        std::string name;
        float widthInMeters = 0;
    };
    struct Taken {
        std::uint64_t ticket = 0;
        Item item;
    };

    struct Settings {
        int thumbnailSide = 180;    // the longer side a picture is looked at with
        int thumbnailFeatures = 32; // of one scale: the view's pyramid covers the others
        int viewFeatures = 500;
        int closeBits = 50;        // a picture's feature agrees with the view within this many bits,
        double ratio = 0.8;        // and clearly nearer than to the view's next nearest one
        int minAgreeing = 6;       // a picture with fewer agreeing features does not look like the view
        double viewRefresh = 0.5;  // seconds: the view is looked at again at most this often
        double triageSlice = 0.02; // seconds of looks in one call before it hands its worker back
    };

    PictureTriage();
    explicit PictureTriage(Settings settings);

    // Waits in the order added; the ticket names it in `Next`'s answer.
    std::uint64_t Add(Item item);
    // The camera's newest frame; held, and looked at when the view is due to be refreshed. A
    // batch added later is ordered by the last one given until a newer one comes.
    void SetView(CameraFramePtr frame);

    // For a check job: the picture to check now. Nothing when none is waiting, or when this call
    // spent its share of time on looks (a later call goes on with them).
    std::optional<Taken> Next();

    // Pictures looked at so far, and of those how many looked like the view then.
    std::size_t lookedAt() const;
    std::size_t lookedAlike() const;

private:
    using Signature = std::shared_ptr<const std::vector<BinaryDescriptor>>;
    struct Entry {
        std::optional<Item> item; // empty once taken
        bool claimed = false;     // a look is being taken
        bool looked = false;
        Signature signature;
        int score = 0;
    };
    using Clock = std::chrono::steady_clock;

    Signature Look(const Item& item, bool& quick) const;
    int Score(const std::vector<BinaryDescriptor>& signature,
              const std::vector<BinaryDescriptor>& view) const;
    void RefreshView(std::unique_lock<std::mutex>& lock);
    // Gives the entry its score and its place among the alike, holding the lock.
    void Rank(std::uint64_t ticket, int score);
    Taken TakeLocked(std::uint64_t ticket);
    std::optional<std::uint64_t> FirstWaiting();

    Settings m_Settings;
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries; // by ticket
    std::size_t m_Waiting = 0;
    std::size_t m_FirstWaiting = 0; // no entry before it waits
    std::size_t m_FirstUnlooked = 0;
    std::size_t m_LookedAt = 0, m_LookedAlike = 0;
    std::deque<std::uint64_t> m_Quick;
    std::set<std::pair<int, std::uint64_t>> m_Alike; // (-score, ticket) of waiting ones alike

    CameraFramePtr m_Frame;
    std::uint64_t m_ViewFrame = 0;
    bool m_RefreshingView = false;
    Clock::time_point m_ViewAt;
    std::shared_ptr<const std::vector<BinaryDescriptor>> m_ViewFeatures;
    std::uint64_t m_ViewGeneration = 0;
};

} // namespace Engine
