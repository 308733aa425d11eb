/*
 * Reads the command line into a BackendOptions, runs a BackendServer with it and keeps the main
 * thread waiting until SIGINT or SIGTERM asks for a stop. Most options bind straight to their
 * fields; the three paths, the hashing cost and the quiet flag go through locals that are copied
 * over once parsing has succeeded. The stop signals are blocked before the server exists, and that
 * order must stay. The exit code is 0 after a requested stop and 1 when the server cannot listen
 * or throws, while a parsing error leaves with CLI11's own code.
 */
#include "BackendServer.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <pthread.h>

using Zentrel::Backend::BackendOptions;
using Zentrel::Backend::BackendServer;
using Zentrel::Backend::PasswordHashing;

int main(int argc, char** argv) {
    BackendOptions options;
    bool quiet = false;
    std::string hashing = "interactive";
    // The locals start from the option defaults so that capture_default_str can show them in the
    // help. After parsing they overwrite the fields, so a path set in options before then would be
    // lost.
    std::string databaseFile = options.databaseFile.string();
    std::string mediaDir = options.mediaDir.string();
    std::string seedFile = options.seedFile.string();

    CLI::App app{"zentrel-backend: the demo backend the Zentrel app talks to, on this machine."};
    app.footer(
        std::string("Demo account (ready to sign in):\n  user name  ") + BackendOptions::kDemoUsername +
        "\n  password   " + BackendOptions::kDemoPassword + "\n  e-mail     " + BackendOptions::kDemoEmail +
        "\n\nThe client secret can also come from ZENTREL_BACKEND_CLIENT_SECRET, which keeps it out of "
        "the process list.");
    app.add_option("--host", options.host, "Address to listen on")->capture_default_str();
    // With port 0 the number is not known until the server listens, so the line printed after
    // Start takes its address from the server and not from options.port.
    app.add_option("--port", options.port, "Port to listen on (0: any free port)")->capture_default_str();
    app.add_option("--db", databaseFile, "SQLite database file (created when missing)")
        ->capture_default_str();
    app.add_option("--media", mediaDir, "Folder of the media files served under /media/")
        ->capture_default_str();
    app.add_option("--seed", seedFile, "Catalogue seed file, loaded at every start")->capture_default_str();
    app.add_option("--public-url", options.publicUrl,
                   "Prefix of the media URLs in the records (default: http://HOST:PORT, so "
                   "http://127.0.0.1:8080)");
    app.add_option("--client-id", options.clientId, "OAuth2 client id the app must send")
        ->capture_default_str();
    // CLI11 reads the environment variable only when the option is absent from the command line.
    // There is no capture_default_str here, so the help does not print the value.
    app.add_option(
           "--client-secret", options.clientSecret,
           "OAuth2 client secret the app must send (default: the demo app's, as in its AppSettings.json)")
        ->envname("ZENTREL_BACKEND_CLIENT_SECRET");
    app.add_option("--token-ttl", options.tokenTtlSeconds, "Access token lifetime in seconds")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--refresh-ttl", options.refreshTtlSeconds, "Refresh token lifetime in seconds")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--legacy-api-key", options.legacyApiKey,
                   "Key in the paths of the older web-service API under /ws/ (default: the demo's)")
        ->envname("ZENTREL_BACKEND_LEGACY_API_KEY");
    app.add_option("--legacy-session-ttl", options.legacySessionTtlSeconds,
                   "Lifetime of an older web-service session in seconds")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_flag("--dev", options.dev,
                 "Keep the e-mails the server would send and show them at /dev/outbox to requests that carry "
                 "the token from the file dev-token beside the database in an X-Dev-Token header");
    auto* cert = app.add_option("--cert", options.certFile, "TLS certificate (PEM); serves HTTPS with --key")
                     ->check(CLI::ExistingFile);
    app.add_option("--key", options.keyFile, "TLS private key (PEM)")->check(CLI::ExistingFile)->needs(cert);
    // This half of the pair has to wait until --key is registered, because CLI11 looks the name up
    // at once and throws when it is unknown. Together the two make --cert alone, or --key alone, a
    // parsing error.
    cert->needs("--key");
    app.add_option("--threads", options.threads, "Worker threads")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--max-body", options.maxBodyBytes, "Largest request body accepted, in bytes")
        ->capture_default_str();
    app.add_option("--max-story-picture", options.maxStoryPictureBytes,
                   "Largest story picture accepted, in bytes (stated to the app; at most the body limit "
                   "less 2 KiB for the form around it)")
        ->capture_default_str();
    app.add_option("--password-hashing", hashing, "Cost of password hashing: interactive, moderate or min")
        ->capture_default_str()
        ->check(CLI::IsMember({"interactive", "moderate", "min"}));
    app.add_flag("--quiet", quiet, "Do not log requests");
    app.add_option("--generate-products", options.generatedProducts,
                   "Serve a catalogue of N products: the seed's, then copies of them, each with a generated "
                   "marker picture of its own")
        ->check(CLI::Range(1, 1000000));
    // The macro returns from main when parsing ends early: --help prints the text and gives 0, a
    // rejected value prints the reason and gives a non-zero code. Nothing below runs in either
    // case.
    CLI11_PARSE(app, argc, argv);

    options.databaseFile = databaseFile;
    options.mediaDir = mediaDir;
    options.seedFile = seedFile;
    options.logRequests = !quiet;
    // IsMember has already limited the text to three words, so the last arm means "interactive". A
    // word added to that check needs an arm here too, or it would silently select Interactive.
    options.hashing = hashing == "min"        ? PasswordHashing::Minimal
                      : hashing == "moderate" ? PasswordHashing::Moderate
                                              : PasswordHashing::Interactive;

    // Worker threads inherit this mask, so SIGINT and SIGTERM reach only the
    // sigwait below and the server is stopped cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A thread copies the mask of the thread that creates it, so one started before this call
    // could still take a SIGTERM with its default action and end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // By default, writing to a connection the client has closed would kill the process with
    // SIGPIPE; ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        BackendServer server(options);
        if (!server.Start()) {
            std::cerr << "zentrel-backend: cannot listen on " << options.host << ":" << options.port << "\n";
            return 1;
        }
        std::cerr << "zentrel-backend: listening on " << server.BaseUrl() << "\n"
                  << "  database " << options.databaseFile.string() << "\n"
                  << "  media    " << server.PublicUrl() << "/media/ from " << options.mediaDir.string()
                  << "\n"
                  << (options.dev ? "  dev mode: /dev/outbox shows the e-mails to requests whose X-Dev-Token "
                                    "header holds " +
                                        server.DevTokenFile().string() + "\n"
                                  : "")
                  << std::flush;
        int signal = 0;
        // A stop signal that arrived while the server was starting stays pending under the mask,
        // so it is picked up here at once and not lost.
        sigwait(&stopSignals, &signal);
        std::cerr << "zentrel-backend: stopping\n";
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "zentrel-backend: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
