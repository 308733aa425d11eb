#pragma once

// The catalogue screens on the headless engine, signed in as the demo user against the demo
// backend over loopback, with a catalogue a test may change before the backend starts.
#include "AppOnBackend.h"
#include "ui/panels/CouponsPanel.h"
#include "ui/panels/ProductsPanel.h"
#include "ui/panels/SettingsPanel.h"
#include "ui/panels/ShopsPanel.h"
#include "ui/panels/StoryPanel.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace ZentrelTest {

class CatalogueFixture : public AppOnBackend {
protected:
    static constexpr const char* kDemoUser = "demo";
    static constexpr const char* kDemoPassword = "demo-pass-2026";

    nlohmann::json Seed() {
        std::ifstream in(std::string(ZENTREL_BACKEND_SEED_DIR) + "/catalogue.json");
        return nlohmann::json::parse(in);
    }
    // The demo backend serving `seed` (the shipped catalogue unless a test changed it), or a
    // catalogue of `generatedProducts` made from it.
    void StartBackendWith(const nlohmann::json& seed, int generatedProducts = 0) {
        std::ofstream(dir / "catalogue.json") << seed.dump();
        Zentrel::Backend::BackendOptions o;
        o.port = 0;
        o.databaseFile = dir / "backend.db";
        o.seedFile = dir / "catalogue.json";
        o.dev = true;
        o.generatedProducts = generatedProducts;
        o.hashing = Zentrel::Backend::PasswordHashing::Minimal;
        if (tuneBackend) tuneBackend(o);
        backend = std::make_unique<Zentrel::Backend::BackendServer>(o);
        ASSERT_TRUE(backend->Start());
        host = backend->BaseUrl();
    }
    // Set before the backend starts: changes to the demo backend's options.
    std::function<void(Zentrel::Backend::BackendOptions&)> tuneBackend;

    void SignedInOn(const nlohmann::json& seed, int generatedProducts = 0) {
        StartBackendWith(seed, generatedProducts);
        StartApp();
        SignedIn(kDemoUser, kDemoPassword);
    }

    Zentrel::Framework::UI::ProductsPanel* Products() { return Menu()->m_ProductsPanel.Get(); }
    Zentrel::Framework::UI::ShopsPanel* Shops() { return Menu()->m_ShopsPanel.Get(); }
    Zentrel::Framework::UI::CouponsPanel* Coupons() { return Menu()->m_CouponsPanel.Get(); }
    Zentrel::Framework::UI::StoryPanel* Story() { return Menu()->m_StoryPanel.Get(); }
    Zentrel::Framework::UI::SettingsPanel* Settings() { return Menu()->m_SettingsPanel.Get(); }

    // Cards alive and shown, in order.
    template <typename Card> static std::vector<Card*> Shown(const std::vector<Engine::Ref<Card>>& cards) {
        std::vector<Card*> out;
        for (auto& c : cards)
            if (c && c->gameObject().IsActiveInHierarchy()) out.push_back(c.Get());
        return out;
    }
    // Cards under a list container that are neither the template nor on their way out (a
    // long list keeps the ones far from the screen inactive).
    static int LiveChildren(Engine::GameObject* container) {
        int n = 0;
        for (auto& child : container->children())
            if (!child->name().ends_with("Template") && !child->IsMarkedForDestroy()) ++n;
        return n;
    }
    const nlohmann::json& SeedProduct(const nlohmann::json& seed, int id) {
        for (auto& p : seed["products"])
            if (p["id"] == id) return p;
        throw std::runtime_error("no product " + std::to_string(id));
    }
};

} // namespace ZentrelTest
