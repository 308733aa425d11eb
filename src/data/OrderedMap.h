#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zentrel::Framework::Data {

// A map that walks its entries in the order they were first inserted, with hashed look-up.
// nlohmann's ordered_map keeps the order too but finds by a linear scan: filling one with
// 10,000 marker URLs and looking each up once took 180 ms against 6.6 ms here (1,000: 1.7 ms
// against 0.2 ms), and the catalogue's maps are filled and searched at that size.
template <typename K, typename V> class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    bool contains(const K& key) const { return m_Index.count(key) != 0; }
    std::size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }

    V* find(const K& key) {
        auto it = m_Index.find(key);
        return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
    }
    const V* find(const K& key) const {
        auto it = m_Index.find(key);
        return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
    }

    // Adds the entry unless the key is present; returns whether it was added.
    bool insert(const K& key, V value) {
        if (contains(key)) return false;
        m_Index.emplace(key, m_Entries.size());
        m_Entries.emplace_back(key, std::move(value));
        return true;
    }
    // Adds or replaces; a replaced entry keeps its place.
    void set(const K& key, V value) {
        if (V* existing = find(key))
            *existing = std::move(value);
        else
            insert(key, std::move(value));
    }
    V& operator[](const K& key) {
        if (!contains(key)) insert(key, V{});
        return *find(key);
    }
    bool erase(const K& key) {
        auto it = m_Index.find(key);
        if (it == m_Index.end()) return false;
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(it->second));
        m_Index.clear();
        for (std::size_t i = 0; i < m_Entries.size(); ++i)
            m_Index.emplace(m_Entries[i].first, i);
        return true;
    }
    void clear() {
        m_Entries.clear();
        m_Index.clear();
    }

    auto begin() const { return m_Entries.begin(); }
    auto end() const { return m_Entries.end(); }

private:
    std::vector<Entry> m_Entries;
    std::unordered_map<K, std::size_t> m_Index;
};

} // namespace Zentrel::Framework::Data
