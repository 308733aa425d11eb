// The products panel with 10 and with 1,000 products: the panel built and its cards made in the
// first frame, laid out and drawn offscreen at 1080 × 1920; that first frame alone; the frame the
// list arrives in at an open panel; every frame until the last card is made, with the slowest of
// them; and a later frame, scrolling. Covers
// are left out (no network): their cost is the download, not the panel.
#include "BenchDisplay.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Display.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiBuilder.h"
#include "localisation/LocalisationManager.h"
#include "scenes/CatalogueScreens.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

using Zentrel::Framework::Data::ProductInfo;
using Zentrel::Framework::UI::ProductsPanel;

std::vector<ProductInfo> Catalogue(int count) {
    std::vector<ProductInfo> products;
    for (int i = 0; i < count; ++i) {
        ProductInfo p;
        p.productId = i + 1;
        p.name = (i % 2 ? "Θυμαρίσιο μέλι Κρήτης " : "Aegean Olive Oil ") + std::to_string(i + 1);
        p.discount = i % 4 == 0 ? 0 : 5 * (i % 5 + 1);
        p.info = "500 ml tin. Acidity below 0.3%. Store away from light.";
        p.storeIds = {1, 2};
        products.push_back(p);
    }
    return products;
}

struct Fixture {
    Engine::Engine engine;
    std::unique_ptr<Engine::Display> display;
    Engine::GameObject* canvas = nullptr;
    Fixture() {
        display = ZentrelBench::OpenBenchDisplay(engine);
        Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
        Vextan::Localisation::LocalisationManager::LoadDicionary("Localisation/", "en-GB");
        canvas = &Engine::UiBuilder::MakeCanvas("Canvas")->gameObject();
        engine.Step();
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// A panel with its cards built, shown, not yet laid out.
ProductsPanel* Built(Fixture& f, const std::vector<ProductInfo>& products) {
    auto* host = Engine::GameObject::Create("Panels");
    auto* panel = Zentrel::Scenes::CatalogueScreens::BuildProducts(f.canvas, host);
    panel->m_ProductsPanel->SetActive(true);
    panel->m_ProductInfos = products;
    panel->CreateProducts();
    return panel;
}

void TearDown(Fixture& f, ProductsPanel* panel) {
    Engine::Destroy(panel->m_ProductsPanel.Get());
    Engine::Destroy(&panel->gameObject());
    f.engine.Step();
}

void BM_ProductsPanel(benchmark::State& state) {
    auto& f = Shared();
    const auto products = Catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* panel = Built(f, products);
        f.engine.Step(1.0f / 60);
        state.PauseTiming();
        TearDown(f, panel);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProductsPanel)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ProductsFirstFrame(benchmark::State& state) {
    auto& f = Shared();
    const auto products = Catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* panel = Built(f, products);
        state.ResumeTiming();
        f.engine.Step(1.0f / 60);
        state.PauseTiming();
        TearDown(f, panel);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProductsFirstFrame)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// The frame the list arrives in, as the user meets it: the panel already open and drawn empty
// (the overlay up), then the products handed over and that frame stepped.
void BM_ProductsArrivalFrame(benchmark::State& state) {
    auto& f = Shared();
    const auto products = Catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* host = Engine::GameObject::Create("Panels");
        auto* panel = Zentrel::Scenes::CatalogueScreens::BuildProducts(f.canvas, host);
        panel->m_ProductsPanel->SetActive(true);
        f.engine.Step(1.0f / 60);
        state.ResumeTiming();
        panel->m_ProductInfos = products;
        panel->CreateProducts();
        f.engine.Step(1.0f / 60);
        state.PauseTiming();
        TearDown(f, panel);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProductsArrivalFrame)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// From the list's arrival until its last card is made: the frames it takes and the slowest.
void BM_ProductsUntilBuilt(benchmark::State& state) {
    auto& f = Shared();
    const auto products = Catalogue(static_cast<int>(state.range(0)));
    double frames = 0, slowest = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto* panel = Built(f, products);
        do {
            f.engine.Step(1.0f / 60);
            const auto now = std::chrono::steady_clock::now();
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(now - start).count());
            start = now;
            ++frames;
        } while (panel->IsBuilding());
        state.PauseTiming();
        TearDown(f, panel);
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_ProductsUntilBuilt)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// A later frame of the open list, scrolled: what the user feels while reading.
void BM_ProductsLaterFrame(benchmark::State& state) {
    auto& f = Shared();
    auto* panel = Built(f, Catalogue(static_cast<int>(state.range(0))));
    f.engine.Step(1.0f / 60);
    auto* list = panel->m_ProductsContainer->GetComponentInParent<Engine::ScrollRect>();
    if (!list) {
        state.SkipWithError("the products list has no scroll view");
        return TearDown(f, panel);
    }
    // A steady scroll from top to bottom and back, a hundredth of the list a frame.
    float position = 1;
    float step = -0.01f;
    for (auto _ : state) {
        position += step;
        if (position <= 0 || position >= 1) step = -step;
        list->SetVerticalNormalizedPosition(std::clamp(position, 0.0f, 1.0f));
        f.engine.Step(1.0f / 60);
    }
    TearDown(f, panel);
}
BENCHMARK(BM_ProductsLaterFrame)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
