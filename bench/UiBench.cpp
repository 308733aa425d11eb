// Cost of one frame of a busy screen: 500 widgets (250 labels, 250 images) in rows of a
// scrolling column, laid out, turned into quads and drawn offscreen at 1080 × 1920; and the
// text work of long messages and titles that must fit their boxes.
#include "BenchDisplay.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Display.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace {

Engine::Canvas* BuildScreen() {
    using Engine::UiBuilder;
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* column = UiBuilder::Panel(&canvas->gameObject(), "Column", 20);
    auto* v = column->AddComponent<Engine::VerticalLayoutGroup>();
    v->spacing = 4;
    for (int row = 0; row < 50; ++row) {
        auto* line = UiBuilder::Box(column, "Row" + std::to_string(row), {1040, 34});
        auto* h = line->AddComponent<Engine::HorizontalLayoutGroup>();
        h->spacing = 4;
        h->childForceExpandWidth = true;
        for (int i = 0; i < 5; ++i) {
            auto* cell = UiBuilder::Box(line, "Image" + std::to_string(i), {10, 10});
            UiBuilder::Fill(cell, Engine::Color::FromRGB(40 * i, 200 - row * 3, 120), 8);
            UiBuilder::Label(cell, "Text", "Item " + std::to_string(row * 5 + i) + " Ειδος", 22,
                             Engine::Color::White());
        }
    }
    return canvas;
}

struct Fixture {
    Engine::Engine engine;
    std::unique_ptr<Engine::Display> display;
    Engine::Canvas* canvas = nullptr;
    Fixture() {
        display = ZentrelBench::OpenBenchDisplay(engine);
        canvas = BuildScreen();
        engine.Step();
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_Layout500Widgets(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state)
        f.canvas->Layout();
}
BENCHMARK(BM_Layout500Widgets)->Unit(benchmark::kMicrosecond);

// A frame asks for the layout three times (before pointer routing, after LateUpdate, before
// drawing). Before the layout kept a record of what it read, each request was a full pass.
void BM_LayoutPerFrameThreeFullPasses(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            f.canvas->Layout();
}
BENCHMARK(BM_LayoutPerFrameThreeFullPasses)->Unit(benchmark::kMicrosecond);

// The same three requests now, on a frame where nothing changed.
void BM_LayoutPerFrameUnchanged(benchmark::State& state) {
    auto& f = Shared();
    f.canvas->Layout();
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            f.canvas->LayoutIfChanged();
}
BENCHMARK(BM_LayoutPerFrameUnchanged)->Unit(benchmark::kMicrosecond);

// And on a frame where one label's text changed: one pass, two checks.
void BM_LayoutPerFrameOneTextChanged(benchmark::State& state) {
    auto& f = Shared();
    auto* label = f.canvas->gameObject().FindChild("Column/Row7/Image2/Text")->GetComponent<Engine::Text>();
    bool flip = false;
    std::uint64_t before = f.canvas->layoutPasses();
    for (auto _ : state) {
        label->SetText((flip = !flip) ? "Changed Ειδος" : "Item 37 Ειδος");
        for (int i = 0; i < 3; ++i)
            f.canvas->LayoutIfChanged();
    }
    state.counters["passesPerFrame"] =
        static_cast<double>(f.canvas->layoutPasses() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayoutPerFrameOneTextChanged)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList500Widgets(benchmark::State& state) {
    auto& f = Shared();
    Engine::DrawList list;
    for (auto _ : state) {
        f.canvas->BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["quads"] = static_cast<double>(list.indices.size() / 6);
    state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_BuildDrawList500Widgets)->Unit(benchmark::kMicrosecond);

// Layout (unchanged: a check), quads and the GL draw, waited for by reading one pixel back.
void BM_RenderFrame500Widgets(benchmark::State& state) {
    auto& f = Shared();
    if (!f.display) {
        state.SkipWithError("no offscreen display");
        return;
    }
    for (auto _ : state) {
        f.display->RenderFrame();
        auto px = f.display->renderer().ReadPixels(1, 1);
        benchmark::DoNotOptimize(px.pixels().data());
    }
    state.counters["drawCalls"] = f.display->renderer().drawCallsLastFrame();
}
BENCHMARK(BM_RenderFrame500Widgets)->Unit(benchmark::kMillisecond);

// Measuring a pop-up message of 2,000 words for the box that fits it to the screen: done once
// per new text, not per frame.
void BM_MeasureLongMessage(benchmark::State& state) {
    auto& f = Shared();
    auto* box = Engine::UiBuilder::Box(&f.canvas->gameObject(), "Message", {788, 400});
    auto* text = Engine::UiBuilder::Label(box, "Text", "", 46);
    std::string page;
    for (int i = 0; i < 2000; ++i)
        page += (i ? " " : "") + std::string(i % 2 ? "λογαριασμός" : "account");
    text->SetText(page);
    for (auto _ : state)
        benchmark::DoNotOptimize(text->PreferredHeight(788, 1));
    Engine::Destroy(box);
}
BENCHMARK(BM_MeasureLongMessage)->Unit(benchmark::kMillisecond);

// Laying out a title that has to shrink to fit its box (the Greek registration title), against
// the same title laid out at its own size.
void BM_LayOutTitle(benchmark::State& state) {
    auto& f = Shared();
    auto* box = Engine::UiBuilder::Box(&f.canvas->gameObject(), "Title", {880, 115});
    auto* text = Engine::UiBuilder::Label(box, "Text", "Δημιουργία λογαριασμού", 72);
    text->fontStyle = Engine::FontStyle::Bold;
    text->bestFit = state.range(0) != 0;
    text->minFontSize = 43;
    float width = 880;
    for (auto _ : state) {
        width = width == 880 ? 880.5f : 880; // a new rectangle each time, so nothing is cached
        benchmark::DoNotOptimize(text->LayoutIn({-width / 2, -57.6f, width, 115.2f}, 1).glyphs.size());
    }
    state.counters["fontSize"] = text->LayoutIn({-440, -57.6f, 880, 115.2f}, 1).fontSize;
    Engine::Destroy(box);
}
BENCHMARK(BM_LayOutTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
