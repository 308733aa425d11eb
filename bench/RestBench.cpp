/*
 * Measures three pairings of work: 200 small GETs through the app's call queue against plain
 * libcurl, a product list read by nlohmann against the case-insensitive decoder, and one JPEG
 * decoded and given its mip chain. Both network benchmarks talk to one shared loopback server, so
 * they receive the same canned reply. Inputs are built before each timed loop, and the item or
 * byte totals are set after it, once the iteration count is final.
 */
#include "LoopbackServer.h"
#include "MatPictures.h"

#include "core/AppEngine.h"
#include "data/CaseInsensitiveJsonReader.h"
#include "data/ProductInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/media/TextureResponseHandler.h"
#include "engine/net/HttpClient.h"
#include "rest/RestManager.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include <random>

namespace {

// Requests per iteration in both network benchmarks, so their times cover equal work. The item
// totals multiply by it: 5 iterations report 1000 items.
constexpr int kRequests = 200;

ZentrelTest::LoopbackServer& Server() {
    static ZentrelTest::LoopbackServer server;
    // A static initialiser runs once, so the responder is installed on the first call only,
    // however often the benchmarks are re-entered. The lambda needs no capture because the server
    // is static too.
    static bool configured = [] {
        server.SetResponder([](const ZentrelTest::RecordedRequest&) {
            return ZentrelTest::Reply{200, R"({"ok":true})"};
        });
        return true;
    }();
    (void)configured;
    return server;
}

// 200 small GETs through the call queue, the headless engine stepping frames as fast as it can.
void BM_QueueSequentialGets(benchmark::State& state) {
    Engine::Log::SetConsole(false);
    auto& server = Server();
    Engine::Engine engine;
    Vextan::Framework::AppSettings settings;
    settings.RestHost = server.host();
    Engine::GameObject::Create("AppEngine")->AddComponent<Vextan::Framework::AppEngine>(settings);
    auto* rest = Vextan::Rest::RestManager::Create();
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < kRequests; ++i) {
            Vextan::Rest::WebRequestBuilder builder;
            builder.Url(server.host() + "/small");
            // Both callbacks count, so a failed request still brings the wait below to its end.
            // They hold a reference to this iteration's counter, which is why the iteration may
            // not finish before all 200 have reported.
            rest->restUtil->Send(
                std::move(builder), [&](const Engine::ResponseHandlerPtr&) { ++done; },
                [&](const Vextan::Rest::RestUtil::RestCallError&) { ++done; });
        }
        while (done < kRequests)
            engine.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    server.Clear();
}

// The same 200 GETs made one after another with plain libcurl on one reused connection.
void BM_PlainCurlSequentialGets(benchmark::State& state) {
    auto& server = Server();
    CURL* curl = curl_easy_init();
    const std::string url = server.host() + "/small";
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The unary plus turns the lambda into a plain function pointer, which the variadic setopt
    // needs. A reply may arrive in several pieces, hence the append; returning fewer than s * n
    // bytes would make curl abort the transfer.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(d, s * n);
            return s * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            body.clear();
            if (const CURLcode result = curl_easy_perform(curl); result != CURLE_OK) {
                state.SkipWithError(curl_easy_strerror(result));
                break;
            }
        }
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations() * kRequests);
    server.Clear();
}

// Builds the JSON text both parsing benchmarks read. Values depend only on the index, so every run
// gets identical input: entry 41 has discount 41 % 40 = 1.
std::string ProductList(int entries) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < entries; ++i) {
        list.push_back({{"productId", i},
                        {"name", "Product number " + std::to_string(i)},
                        {"discount", i % 40},
                        {"image", "http://127.0.0.1:8080/media/markers/" + std::to_string(i) + ".jpg"},
                        {"cover", "http://127.0.0.1:8080/media/covers/" + std::to_string(i) + ".jpg"},
                        {"info", "Hand-made ceramic piece, glazed, dishwasher safe."},
                        {"storeIds", {1, 2, 3}},
                        {"markerWidth", 15}});
    }
    return list.dump();
}

void BM_NlohmannParseProductList(benchmark::State& state) {
    const std::string text = ProductList(10000);
    // The parsed document is a temporary, so freeing it is timed along with the parse.
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_CaseInsensitiveDecodeProductList(benchmark::State& state) {
    const std::string text = ProductList(10000);
    for (auto _ : state) {
        auto list =
            Vextan::Utils::CaseInsensitiveJsonReader::DecodeList<Zentrel::Framework::Data::ProductInfo>(text);
        // The size must match the count given to ProductList; a decoder that dropped entries would
        // otherwise look fast.
        if (!list || list->size() != 10000) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// What GetImage does with a finished download: decode, then the mip chain on that same picture.
void BM_GetImageDecodeAndMipChain1024Jpeg(benchmark::State& state) {
    cv::Mat picture(1024, 1024, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    // With sigma 0, OpenCV derives it from the kernel: 0.3 * ((9 - 1) / 2 - 1) + 0.8 = 1.7. The
    // blur ties neighbouring pixels together, so the JPEG is not coding pure noise.
    cv::GaussianBlur(picture, picture, cv::Size(9, 9), 0);
    const auto jpeg = MatPictures::Jpeg(picture, 90);
    for (auto _ : state) {
        // A new handler each time, so every iteration decodes from the full set of bytes and
        // builds mips on a fresh picture.
        Engine::TextureResponseHandler handler;
        handler.Receive(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
        auto decoded = handler.texture();
        if (!decoded) {
            state.SkipWithError("the picture did not decode");
            break;
        }
        decoded->GenerateMipChain();
        benchmark::DoNotOptimize(decoded->mipCount());
    }
}

} // namespace

// Each reported time is for a whole batch of 200 requests, not for one.
BENCHMARK(BM_QueueSequentialGets)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainCurlSequentialGets)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NlohmannParseProductList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseInsensitiveDecodeProductList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetImageDecodeAndMipChain1024Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
