#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace Engine {

// Everything a canvas's last layout read, as a flat run of values. The canvas records it after
// laying out; before the next layout it feeds the current values through `Check` and lays out
// again only when one of them differs. Floats compare by their bits, so a NaN that stays a NaN
// is no change.
class LayoutKey {
public:
    void BeginRecord() {
        m_Values.clear();
        m_Recording = true;
        m_Changed = false;
    }
    void BeginCheck() {
        m_Position = 0;
        m_Recording = false;
        m_Changed = false;
    }
    // A check that ran short of what was recorded is a change as well.
    bool EndCheck() {
        if (m_Position != m_Values.size()) m_Changed = true;
        return m_Changed;
    }
    bool HasChanged() const { return m_Changed; }

    void Add(std::uint64_t v) {
        if (m_Recording)
            m_Values.push_back(v);
        else if (!m_Changed && (m_Position >= m_Values.size() || m_Values[m_Position++] != v))
            m_Changed = true;
    }
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    void Add(bool v) { Add(static_cast<std::uint64_t>(v)); }
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
    void Add(const void* p) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }

private:
    std::vector<std::uint64_t> m_Values;
    std::size_t m_Position = 0;
    bool m_Recording = false;
    bool m_Changed = false;
};

} // namespace Engine
