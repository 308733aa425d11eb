// Runs N clients against the demo backend on loopback for a fixed time. Each
// client signs in once, then alternates the product list with the token
// endpoint (refresh grant, rotating its own chain, or the password grant),
// and the run reports requests per second, p50/p99 latency and errors.
#include "BackendServer.h"

#include <CLI/CLI.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// What one client thread gathers. Each thread writes only its own entry and the main thread reads
// them after joining, so no lock is needed. Failed requests add to `errors` and leave no latency
// behind.
struct ClientResult {
    std::vector<double> productMs;
    std::vector<double> tokenMs;
    long errors{0};
    std::string firstError;
};

// Sorts its own copy of the samples and picks the one nearest to position p * (n - 1). With 100
// samples, p = 0.99 gives 98.01 + 0.5, cut to index 98, the 99th smallest. The early return for an
// empty list also keeps size() - 1 from wrapping round.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(index, v.size() - 1)];
}

// The rate is successful requests over the length of the whole run: 5,000 in 20 s print as 250
// req/s.
void Report(const char* what, const std::vector<double>& ms, double seconds) {
    std::printf("  %-14s %8zu requests  %8.0f req/s  p50 %7.2f ms  p99 %7.2f ms\n", what, ms.size(),
                static_cast<double>(ms.size()) / seconds, Percentile(ms, 0.50), Percentile(ms, 0.99));
}

} // namespace

int main(int argc, char** argv) {
    int clients = 20;
    int seconds = 20;
    int port = 0;
    std::string grant = "refresh";
    std::string hashing = "interactive";
    CLI::App app{"Load figure for zentrel-backend on 127.0.0.1"};
    app.add_option("--clients", clients, "Concurrent clients")
        ->capture_default_str()
        ->check(CLI::Range(1, 200));
    app.add_option("--seconds", seconds, "Length of the run")
        ->capture_default_str()
        ->check(CLI::Range(1, 120));
    app.add_option("--grant", grant, "Token requests use the refresh or the password grant")
        ->capture_default_str()
        ->check(CLI::IsMember({"refresh", "password"}));
    app.add_option("--port", port,
                   "Load a backend already running on 127.0.0.1:PORT instead of one in-process");
    app.add_option("--password-hashing", hashing, "Hashing cost of the in-process backend")
        ->capture_default_str()
        ->check(CLI::IsMember({"interactive", "moderate", "min"}));
    CLI11_PARSE(app, argc, argv);

    std::unique_ptr<Zentrel::Backend::BackendServer> server;
    std::filesystem::path folder;
    // Without --port the run starts its own backend on a fresh database in a temporary folder.
    // `port` then takes the number the server reports, so the clients below work the same in both
    // cases.
    if (port == 0) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentrel-load-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer.
        if (!mkdtemp(pattern.data())) return 1;
        folder = pattern;
        Zentrel::Backend::BackendOptions options;
        options.port = 0;
        options.databaseFile = folder / "backend.db";
        options.hashing = hashing == "min"        ? Zentrel::Backend::PasswordHashing::Minimal
                          : hashing == "moderate" ? Zentrel::Backend::PasswordHashing::Moderate
                                                  : Zentrel::Backend::PasswordHashing::Interactive;
        server = std::make_unique<Zentrel::Backend::BackendServer>(options);
        if (!server->Start()) return 1;
        port = server->Port();
    }

    // Starts with an ampersand so that it can be appended to either grant's form.
    const std::string clientFields = "&client_id=zentrel-demo-app&client_secret=zentrel-demo-secret";
    const std::string passwordForm =
        "grant_type=password&username=demo&password=demo-pass-2026" + clientFields;
    // Sized before any thread starts and not resized afterwards, so the reference each thread
    // takes to its entry stays valid.
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    Clock::time_point end;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // `c` is captured by value because the loop changes it while the threads start; the rest
        // is shared by reference and outlives them, as they are joined below.
        threads.emplace_back([&, c] {
            ClientResult& r = results[static_cast<std::size_t>(c)];
            // Counts every failure but keeps only the first message, since the old value of
            // `errors` is 0 just once.
            auto fail = [&r](const std::string& what) {
                if (r.errors++ == 0) r.firstError = what;
            };
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10);
            std::string access, refresh;
            // Replaces both tokens from a good reply. A transport error, another status or
            // unparsable JSON returns before the assignments, so the client carries on with the
            // tokens it had. Parsing with exceptions off gives a discarded value instead of
            // throwing.
            auto takeTokens = [&](const httplib::Result& res) {
                if (!res || res->status != 200) return false;
                auto body = nlohmann::json::parse(res->body, nullptr, false);
                if (body.is_discarded()) return false;
                access = body.value("access_token", "");
                refresh = body.value("refresh_token", "");
                return !access.empty();
            };
            const bool signedIn =
                takeTokens(client.Post("/oauth/v2/token", passwordForm, "application/x-www-form-urlencoded"));
            if (!signedIn) fail("first sign-in refused");
            // Counted even after a refused sign-in, as the main thread waits for every client.
            // Such a client skips the request loop and adds a single error.
            ++ready;
            while (!go)
                std::this_thread::yield();
            // Bounded by time and by count, whichever comes first.
            for (long i = 0; signedIn && i < 10'000'000 && Clock::now() < end; ++i) {
                // The clock is read right around the call, so checking the reply and storing the
                // sample don't add to the latency.
                auto t0 = Clock::now();
                auto list = client.Get("//api/v2/products/en-GB", {{"Authorization", "Bearer " + access}});
                auto t1 = Clock::now();
                // A reply under 100 bytes counts as a failure even with status 200, and then shows
                // up as "product list: 200".
                if (!list || list->status != 200 || list->body.size() < 100)
                    fail("product list: " +
                         (list ? std::to_string(list->status) : httplib::to_string(list.error())));
                else
                    r.productMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());

                // The refresh grant sends the token from the latest good reply, so each client
                // follows its own chain. The access token from that reply is used for the next
                // product list.
                const std::string form =
                    grant == "password" ? passwordForm
                                        : "grant_type=refresh_token&refresh_token=" + refresh + clientFields;
                auto t2 = Clock::now();
                auto token = client.Post("/oauth/v2/token", form, "application/x-www-form-urlencoded");
                auto t3 = Clock::now();
                if (!takeTokens(token))
                    fail("token: " +
                         (token ? std::to_string(token->status) : httplib::to_string(token.error())));
                else
                    r.tokenMs.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
            }
        });
    }
    // Sign-ins finish before the clock starts, so their cost stays out of the figures.
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = Clock::now();
    // `end` is a plain variable, so it must be written before `go` is set: a thread that sees `go`
    // as true also sees this value.
    end = start + std::chrono::seconds(seconds);
    go = true;
    for (auto& t : threads)
        t.join();
    // Taken after the joins, because a client checks the time only between rounds and may finish
    // its last two requests after `end`. Those requests are counted, so their time has to be as
    // well.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> products, tokens, all;
    long errors = 0;
    std::string firstError;
    for (const auto& r : results) {
        products.insert(products.end(), r.productMs.begin(), r.productMs.end());
        tokens.insert(tokens.end(), r.tokenMs.begin(), r.tokenMs.end());
        errors += r.errors;
        // Takes the message of the lowest-numbered client that failed, which need not be the
        // earliest failure.
        if (firstError.empty()) firstError = r.firstError;
    }
    // The combined percentiles need the merged samples; they can't be worked out from the two
    // separate results.
    all = products;
    all.insert(all.end(), tokens.begin(), tokens.end());

    std::printf("zentrel-backend load: %d clients, %.1f s, token endpoint with the %s grant%s\n", clients,
                elapsed, grant.c_str(),
                server ? (", in-process server, " + hashing + " hashing").c_str() : "");
    Report("product list", products, elapsed);
    Report("token", tokens, elapsed);
    Report("all", all, elapsed);
    std::printf("  errors %ld%s%s\n", errors, firstError.empty() ? "" : ", first: ", firstError.c_str());

    // The server goes first because its database lies in the folder removed next. With --port the
    // folder path is empty and nothing is deleted. The error_code overload reports a failed
    // removal without throwing, so it doesn't affect the exit code.
    server.reset();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return errors == 0 ? 0 : 1;
}
