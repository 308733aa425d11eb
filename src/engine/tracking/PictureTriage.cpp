/*
 * Picks the waiting picture that a check job gets next. Entries sit in one vector indexed by
 * ticket and are never removed, so a ticket stays valid as the vector grows. Next drives the work:
 * it hands out pictures ranked alike, then quick ones, and failing those refreshes the view or
 * looks at a batch, which feeds Rank and the quick queue. One mutex guards the shared state, but
 * decoding, describing and most scoring run with it released, so entries are checked again after
 * each relock.
 */
#include "engine/tracking/PictureTriage.h"

#include "engine/tracking/HammingSearch.h"
#include "engine/tracking/MarkerRecognizer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Engine {

namespace {

// Looks claimed at a time: small, so that a worker soon sees what another has found.
constexpr std::size_t kLookBatch = 8;

} // namespace

PictureTriage::PictureTriage() : PictureTriage(Settings{}) {}

PictureTriage::PictureTriage(Settings settings) : m_Settings(settings) {}

std::uint64_t PictureTriage::Add(Item item) {
    std::lock_guard lock(m_Mutex);
    m_Entries.emplace_back().item = std::move(item);
    ++m_Waiting;
    return m_Entries.size() - 1;
}

void PictureTriage::SetView(CameraFramePtr frame) {
    if (!frame || frame->grey.empty()) return;
    std::lock_guard lock(m_Mutex);
    m_Frame = std::move(frame);
}

std::size_t PictureTriage::lookedAt() const {
    std::lock_guard lock(m_Mutex);
    return m_LookedAt;
}

std::size_t PictureTriage::lookedAlike() const {
    std::lock_guard lock(m_Mutex);
    return m_LookedAlike;
}

// Runs without the lock, so it reads nothing but the item and m_Settings. Null with quick set
// means a kept features file exists and no look is needed; null without it means no signature
// could be made, and the picture scores 0.
PictureTriage::Signature PictureTriage::Look(const Item& item, bool& quick) const {
    quick = false;
    if (!item.picture) return nullptr;
    if (const std::string& kept = item.picture->featuresFile(); !kept.empty()) {
        std::error_code error;
        // This overload reports failure instead of throwing; a failed query counts as absent and
        // the picture is decoded.
        if (std::filesystem::exists(kept, error)) {
            quick = true;
            return nullptr;
        }
    }
    try {
        auto grey = item.picture->DecodeGrey(m_Settings.thumbnailSide);
        if (!grey || grey->width <= 0 || grey->height <= 0) return nullptr; // its check says why
        // Wraps the decoded pixels without copying them, so grey has to outlive this matrix.
        cv::Mat small(grey->height, grey->width, CV_8UC1, grey->pixels.data());
        const int longer = std::max(grey->width, grey->height);
        // With a side of 180, a picture that arrives as 400x300 is scaled by 0.45 to 180x135.
        if (longer > m_Settings.thumbnailSide) {
            const double scale = static_cast<double>(m_Settings.thumbnailSide) / longer;
            cv::Mat shrunk;
            cv::resize(small, shrunk, cv::Size(), scale, scale, cv::INTER_AREA);
            small = shrunk;
        }
        return std::make_shared<const std::vector<BinaryDescriptor>>(
            MarkerRecognizer::Describe(small, m_Settings.thumbnailFeatures, 1));
    } catch (const std::exception&) {
        return nullptr; // a look only orders; the check meets the same trouble and reports it
    }
}

int PictureTriage::Score(const std::vector<BinaryDescriptor>& signature,
                         const std::vector<BinaryDescriptor>& view) const {
    // The ratio test needs a second nearest feature, hence at least two in the view.
    if (signature.empty() || view.size() < 2) return 0;
    std::vector<HammingSearch::NearestTwo> nearest(signature.size());
    HammingSearch::FindNearestTwo(signature.data(), signature.size(), view.data(), view.size(),
                                  nearest.data());
    return static_cast<int>(std::count_if(nearest.begin(), nearest.end(), [this](const auto& n) {
        // With the default settings a best of 30 against a second of 50 counts, as 30 < 40; a best
        // of 45 does not, though it is within closeBits.
        return n.best <= m_Settings.closeBits && n.best < m_Settings.ratio * n.second;
    }));
}

void PictureTriage::Rank(std::uint64_t ticket, int score) {
    Entry& e = m_Entries[ticket];
    // The set is keyed by the old score, so that key must go before the score changes or it would
    // stay behind. Erasing an absent key does nothing.
    m_Alike.erase({-e.score, ticket});
    e.score = score;
    // Negating the score puts the best at begin(), with ties going to the lower ticket: (-12, 7)
    // comes before (-9, 2).
    if (e.item && e.score >= m_Settings.minAgreeing) m_Alike.insert({-e.score, ticket});
}

PictureTriage::Taken PictureTriage::TakeLocked(std::uint64_t ticket) {
    Entry& e = m_Entries[ticket];
    Taken taken{ticket, std::move(*e.item)};
    // A moved-from optional still holds a value, so this reset is what marks the entry as taken.
    e.item.reset();
    e.signature.reset();
    --m_Waiting;
    m_Alike.erase({-e.score, ticket});
    return taken;
}

// The cursor never has to go back, because a taken item does not return to its entry.
std::optional<std::uint64_t> PictureTriage::FirstWaiting() {
    while (m_FirstWaiting < m_Entries.size() && !m_Entries[m_FirstWaiting].item)
        ++m_FirstWaiting;
    if (m_FirstWaiting == m_Entries.size()) return std::nullopt;
    return m_FirstWaiting;
}

// Enters and leaves with the lock held but releases it twice in between, so the caller must reread
// shared state afterwards. m_RefreshingView keeps other workers from starting the same refresh.
void PictureTriage::RefreshView(std::unique_lock<std::mutex>& lock) {
    if (!m_Frame || m_RefreshingView) return;
    const auto now = Clock::now();
    if (m_ViewFeatures && (m_Frame->index == m_ViewFrame ||
                           now - m_ViewAt < std::chrono::duration<double>(m_Settings.viewRefresh)))
        return;
    m_RefreshingView = true;
    const CameraFramePtr frame = m_Frame;
    lock.unlock();
    std::shared_ptr<const std::vector<BinaryDescriptor>> features;
    try {
        features = std::make_shared<const std::vector<BinaryDescriptor>>(
            MarkerRecognizer::Describe(frame->grey, m_Settings.viewFeatures));
    } catch (const std::exception&) {
        // An empty set still counts as a refresh: everything scores 0 against it, and the next try
        // waits for a newer frame and the refresh interval.
        features = std::make_shared<const std::vector<BinaryDescriptor>>();
    }
    lock.lock();
    // Sharing the signatures keeps them alive if another worker takes a picture during scoring.
    std::vector<std::pair<std::uint64_t, Signature>> looked;
    for (std::size_t i = m_FirstWaiting; i < m_Entries.size(); ++i)
        if (m_Entries[i].item && m_Entries[i].signature) looked.emplace_back(i, m_Entries[i].signature);
    lock.unlock();
    std::vector<int> scores;
    scores.reserve(looked.size());
    for (const auto& [ticket, signature] : looked)
        scores.push_back(Score(*signature, *features));
    lock.lock();
    m_ViewFeatures = std::move(features);
    m_ViewFrame = frame->index;
    m_ViewAt = now;
    ++m_ViewGeneration;
    m_RefreshingView = false;
    for (std::size_t i = 0; i < looked.size(); ++i) {
        const std::uint64_t ticket = looked[i].first;
        if (!m_Entries[ticket].item) continue;
        Rank(ticket, scores[i]);
    }
}

std::optional<PictureTriage::Taken> PictureTriage::Next() {
    const auto start = Clock::now();
    const auto slice = std::chrono::duration<double>(m_Settings.triageSlice);
    std::unique_lock lock(m_Mutex);
    for (;;) {
        if (m_Waiting == 0) return std::nullopt;
        if (!m_Alike.empty()) return TakeLocked(m_Alike.begin()->second);
        while (!m_Quick.empty()) {
            const std::uint64_t ticket = m_Quick.front();
            m_Quick.pop_front();
            if (m_Entries[ticket].item) return TakeLocked(ticket);
        }
        if (!m_Frame) return TakeLocked(*FirstWaiting());
        RefreshView(lock);
        if (!m_Alike.empty()) continue;

        // Stops at an entry whose look is still being taken elsewhere; the loop below steps over
        // claimed ones.
        while (m_FirstUnlooked < m_Entries.size() &&
               (!m_Entries[m_FirstUnlooked].item || m_Entries[m_FirstUnlooked].looked))
            ++m_FirstUnlooked;
        std::vector<std::pair<std::uint64_t, Item>> batch;
        for (std::size_t i = m_FirstUnlooked; i < m_Entries.size() && batch.size() < kLookBatch; ++i) {
            Entry& e = m_Entries[i];
            if (!e.item || e.looked || e.claimed) continue;
            e.claimed = true;
            // Copied, since another worker may take the entry while the lock is released.
            batch.emplace_back(i, *e.item);
        }
        // Every picture looked at, or the rest being looked at by other workers: this one checks
        // the first in line meanwhile.
        if (batch.empty()) {
            if (auto first = FirstWaiting()) return TakeLocked(*first);
            // Reached when other workers took the last pictures while RefreshView had the lock
            // released.
            return std::nullopt;
        }
        // Read together under the lock so that they match. The view is null while another worker
        // makes the first one; the looks then score 0 and are scored again below if the generation
        // has moved on.
        const auto view = m_ViewFeatures;
        const std::uint64_t generation = m_ViewGeneration;
        lock.unlock();
        std::vector<std::pair<Signature, bool>> looks;
        std::vector<int> scores;
        for (const auto& [ticket, item] : batch) {
            bool quick = false;
            Signature signature = Look(item, quick);
            scores.push_back(signature && view ? Score(*signature, *view) : 0);
            looks.emplace_back(std::move(signature), quick);
        }
        lock.lock();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const std::uint64_t ticket = batch[i].first;
            Entry& e = m_Entries[ticket];
            e.claimed = false;
            e.looked = true;
            ++m_LookedAt;
            m_LookedAlike += scores[i] >= m_Settings.minAgreeing;
            if (!e.item) continue; // checked in line meanwhile
            e.signature = std::move(looks[i].first);
            // The view was looked at again meanwhile, after its looks were ranked.
            const int score = generation == m_ViewGeneration || !e.signature
                                  ? scores[i]
                                  : Score(*e.signature, *m_ViewFeatures);
            if (looks[i].second) m_Quick.push_back(ticket);
            Rank(ticket, score);
        }
        // Tested after a batch, so a call that gets this far has made progress, and a find is
        // handed out even when the time is up.
        if (m_Alike.empty() && m_Quick.empty() && Clock::now() - start >= slice) return std::nullopt;
    }
}

} // namespace Engine
