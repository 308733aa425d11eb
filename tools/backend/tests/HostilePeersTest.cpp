// Clients that misbehave on purpose: odd path parameters, range floods, slow
// and idle connections, pipelining, header floods, guessing, the dev outbox.
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// A plain TCP connection to the backend, for requests no well-behaved client would send.
class RawConnection {
public:
    // A failed connect leaves m_Fd at -1, and Ok() reports it. Nothing is thrown, so a caller
    // checks Ok() before relying on the connection.
    explicit RawConnection(int port) {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }
    // A vector of connections moves its elements when it grows. Setting the source to -1 keeps its
    // destructor from closing a descriptor that now belongs to the new object.
    RawConnection(RawConnection&& other) noexcept : m_Fd(other.m_Fd) { other.m_Fd = -1; }
    ~RawConnection() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    bool Ok() const { return m_Fd >= 0; }
    // The server may have closed its end already. MSG_NOSIGNAL turns that into a false result
    // instead of a SIGPIPE that would end the whole test process. A partly sent buffer counts as
    // false too.
    bool Send(const std::string& bytes) const {
        return ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything that arrives until the peer closes, `want` bytes have come, or the time is up.
    std::string Receive(std::chrono::milliseconds within, std::size_t want = SIZE_MAX) const {
        std::string out;
        const auto until = Clock::now() + within;
        // `want` is a threshold, not a cap: the last chunk is kept whole, so the result can be
        // longer than asked for.
        while (out.size() < want && Clock::now() < until) {
            pollfd p{m_Fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            // The wait is at least 1 ms. A remainder rounded to 0 would make the loop spin, and a
            // negative timeout makes poll wait without end. When nothing came, `continue` goes
            // back to the clock check.
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0) continue;
            char chunk[8192];
            const ssize_t n = ::recv(m_Fd, chunk, sizeof chunk, 0);
            // Zero means the peer closed and a negative value is an error. Both end the loop, and
            // what arrived before is still returned.
            if (n <= 0) break;
            out.append(chunk, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int m_Fd{-1};
};

// ru_maxrss is in kilobytes on Linux and is a high-water mark that never falls, so a difference of
// two readings is growth above the earlier peak. The server runs inside the test process, so its
// memory is counted together with the client's.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(HostilePeers, MalformedPathParametersAnswer400Or404AndTheServerLives) {
    TestBackend backend;
    const std::string token = backend.SignIn().access;
    // Percent escapes the library decodes into NUL, control bytes, a lone '%' or broken UTF-8.
    const char* ids[] = {"%25",    "%00",       "1%00",      "%0A",   "%01%02",
                         "%FF",    "%C3%28",    "%ED%A0%80", "%25zz", "%2525",
                         "-1",     "+1",        "1.5",       "abc",   "99999999999999999999",
                         "%20%31", "%E2%80%8B1"};
    // Each of the 17 values goes into five paths. Only the first path has it where the product
    // number belongs; the other four have it in the place of the culture. Values such as "+1",
    // "%20%31" (a space, then 1) and the twenty-digit number would pass or overflow in a lenient
    // number parser.
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        for (const std::string& path :
             {std::string("/api/v2/product/") + id + "/en", std::string("/api/v2/product/1/") + id,
              std::string("/api/v2/products/") + id, std::string("/api/v2/shops/") + id,
              std::string("/api/v2/account/info/") + id}) {
            auto res = backend.Get(path, token);
            // An empty result has no response to read, so the test must stop here before
            // `res->status` is used.
            ASSERT_TRUE(res) << path << ": no answer (the server is down)";
            if (path.find("/product/1/") != std::string::npos ||
                path.find("/products/") != std::string::npos || path.find("/shops/") != std::string::npos ||
                path.find("/info/") != std::string::npos)
                EXPECT_EQ(res->status, 200) << path; // an unknown culture falls back to English
            else
                EXPECT_TRUE(res->status == 400 || res->status == 404) << path << " " << res->status;
        }
    }
    // An ordinary request after all the odd ones shows that the server still serves, not merely
    // that it answered each of them.
    EXPECT_EQ(backend.Get("/api/v2/product/1/en", token)->status, 200);
}

TEST(HostilePeers, RangeFloodsAreRefusedAndOverlapsMerged) {
    TestBackend backend;
    // The size comes from the file on disk, so the expected Content-Range and body limits follow
    // the media file if it is replaced.
    const auto size = static_cast<std::size_t>(
        std::filesystem::file_size(backend.Server().Options().mediaDir / "bees.mp4"));
    // One range here and 1,499 from the loop make 1,500, each asking for the whole file.
    std::string flood = "bytes=0-";
    for (int i = 1; i < 1500; ++i)
        flood += ",0-";
    const long before = PeakRssKb();
    // Four floods run at once, so their memory would add up. The futures are declared after
    // `backend` and `flood` and wait for their tasks when destroyed, so the references the tasks
    // hold stay valid even if an assertion leaves early.
    std::vector<std::future<httplib::Result>> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(std::async(std::launch::async, [&] {
            return backend.Client().Get("/media/bees.mp4", {{"Range", flood}});
        }));
    for (auto& answer : answers) {
        auto res = answer.get();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 416);
        EXPECT_LT(res->body.size(), 1000u);
        EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + std::to_string(size));
    }
    // Each flood would have been answered with 1,500 copies of the file (551 MB).
    const long grownMb = (PeakRssKb() - before) / 1024;
    RecordProperty("range_flood_peak_growth_mb", static_cast<int>(grownMb));
    EXPECT_LT(grownMb, 64);

    struct Case {
        const char* range;
        int status;
        std::size_t bodyAtMost; // bytes
        int parts;              // multipart sections; 0 for a single range
    };
    // The third case allows 30 bytes of content, ten for each part, plus 600 for the multipart
    // boundaries and part headers.
    const Case cases[] = {
        {"bytes=0-,0-,0-99,50-", 206, size, 0},        // all one span: the whole file once
        {"bytes=0-99,100-199,150-299", 206, 300, 0},   // touching and overlapping: 0-299
        {"bytes=0-9,1000-1009,-10", 206, 30 + 600, 3}, // three apart: three parts
        {"bytes=999999999-", 416, 1000, 0},            // past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        auto res = backend.Client().Get("/media/bees.mp4", {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_LE(res->body.size(), c.bodyAtMost);
        // In a multipart answer each section carries its own Content-Range line inside the body,
        // so the sections are counted there. A single range has it in the response header instead.
        if (c.parts > 0) {
            EXPECT_EQ(Count(res->body, "Content-Range: bytes "), c.parts);
        } else if (c.status == 206) {
            EXPECT_FALSE(res->get_header_value("Content-Range").empty());
        }
    }
    // 33 distinct ranges is past the cap even though each is small.
    std::string many = "bytes=0-0";
    // The ranges are 0-0, 10-10, 20-20 and so on up to 320-320. Nine bytes lie between neighbours,
    // so merging cannot bring the number below 33.
    for (int i = 1; i < 33; ++i)
        many += "," + std::to_string(i * 10) + "-" + std::to_string(i * 10);
    EXPECT_EQ(backend.Client().Get("/media/bees.mp4", {{"Range", many}})->status, 416);
}

TEST(HostilePeers, SlowAndIdleConnectionsDoNotStarveOthers) {
    // Few workers, so that before the reception thread a handful of slow clients took them all.
    TestBackend backend([](auto& o) {
        // Four workers face 8 idle and 100 slow connections, so a server that tied a worker to
        // each connection would have none left for the normal client.
        o.threads = 4;
        o.headDeadlineMs = 1500;
        o.idleTimeoutMs = 3000;
    });
    const std::string token = backend.SignIn().access;
    const int port = backend.Server().Port();

    // Idle keep-alive connections: one request each, then silence.
    std::vector<httplib::Client> idle;
    for (int i = 0; i < 8; ++i) {
        idle.emplace_back("127.0.0.1", port);
        idle.back().set_keep_alive(true);
        ASSERT_EQ(idle.back().Get("/api/v2/products/en", {{"Authorization", "Bearer " + token}})->status,
                  200);
    }
    // Slow clients: 100 connections; half send a head one byte at a time, half send a whole
    // head and then its form body one byte at a time.
    const std::string head = "GET /api/v2/products/en HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string formHead = "POST /oauth/v2/token HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                 "application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\n";
    // The vector is filled before the drip thread starts and is not resized afterwards, so that
    // thread can index it without a lock.
    std::vector<RawConnection> slow;
    for (int i = 0; i < 100; ++i) {
        slow.emplace_back(port);
        ASSERT_TRUE(slow.back().Ok());
        // Odd connections send a complete head that promises 100 body bytes. At most 20 follow,
        // one a round, so the body is never complete.
        if (i % 2 == 1) slow.back().Send(formHead);
    }
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        // Bounded: at most 20 rounds of 100 ms, whatever happens.
        for (std::size_t round = 0; round < 20 && dripping; ++round) {
            // Even connections get only the first ten characters of `head`, over and over. These
            // hold no line end, so the request head never finishes however long the dripping
            // lasts.
            for (std::size_t i = 0; i < slow.size(); ++i)
                slow[i].Send(std::string(1, i % 2 == 1 ? 'a' : head[round % 10]));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Lets about three drip rounds pass, so the slow requests are under way before the normal
    // client is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double worstMs = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        // A new client each time means a new connection, so accepting it is part of the measured
        // time.
        auto client = backend.Client();
        client.set_read_timeout(3);
        auto res = client.Get("/api/v2/products/en", {{"Authorization", "Bearer " + token}});
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        worstMs = std::max(worstMs, ms);
        ASSERT_TRUE(res) << "a normal client got no answer while slow clients dripped";
        EXPECT_EQ(res->status, 200);
    }
    RecordProperty("normal_client_worst_us", static_cast<int>(worstMs * 1000));
    // The limit is below the 1,500 ms head deadline and the 3 s read timeout, so an answer that
    // came only after a long wait fails even though it arrived.
    EXPECT_LT(worstMs, 1000);

    // A request that is not complete within its deadline is refused, and the connection closed.
    const std::string answer = slow.front().Receive(std::chrono::milliseconds(4000));
    dripping = false;
    drip.join();
    // rfind with position 0 can match only at the very start, so this is a "starts with" check.
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    // Starts at 1 because the first connection was checked just above; the loop adds the other 99.
    int refused = 1;
    for (std::size_t i = 1; i < slow.size(); ++i)
        refused += slow[i].Receive(std::chrono::milliseconds(200), 12).rfind("HTTP/1.1 408", 0) == 0;
    EXPECT_EQ(refused, 100);
}

TEST(HostilePeers, PipelinedRequestsAreAllAnswered) {
    TestBackend backend;
    RawConnection c(backend.Server().Port());
    const std::string get = "GET /api/v2/nothing-%d HTTP/1.1\r\nHost: x\r\n\r\n";
    // Four requests go out in one send, before any answer is read. The last asks for `Connection:
    // close`, so Receive ends with the answers instead of running its full 3 s.
    std::string three;
    for (int i = 0; i < 3; ++i)
        three += "GET /media/chime.mp3 HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\n\r\n";
    three += "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_TRUE(c.Send(three));
    const std::string answers = c.Receive(std::chrono::seconds(3));
    EXPECT_EQ(Count(answers, "HTTP/1.1 206"), 3) << answers.substr(0, 500);
    EXPECT_EQ(Count(answers, "HTTP/1.1 404"), 1);
}

TEST(HostilePeers, HeaderFloodsAreRefusedWith431) {
    TestBackend backend;
    struct Case {
        const char* what;
        std::string head;
    };
    // The lines are tiny, but 10,000 of them come to over 100 KB. The second case reaches a
    // similar size with a single field.
    std::string manyFields = "GET /api/v2/products/en HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 10'000; ++i)
        manyFields += "X-" + std::to_string(i) + ": 1\r\n";
    const Case cases[] = {
        {"10,000 header fields", manyFields + "\r\n"},
        {"one 100 KB header",
         "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(100'000, 'a') + "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection raw(backend.Server().Port());
        // The result is not checked, because the server may refuse and close before it has taken
        // the whole head.
        raw.Send(c.head);
        const std::string answer = raw.Receive(std::chrono::seconds(3));
        EXPECT_EQ(answer.rfind("HTTP/1.1 431", 0), 0u) << answer.substr(0, 200);
    }
    // A hundred fields is still an ordinary request.
    httplib::Headers fine;
    for (int i = 0; i < 90; ++i)
        fine.emplace("X-" + std::to_string(i), "1");
    // 404 shows that the headers were accepted and the request got as far as the path lookup.
    EXPECT_EQ(backend.Client().Get("/nothing", fine)->status, 404);
}

TEST(HostilePeers, TheOutboxAsksForTheTokenFromItsFile) {
    TestBackend backend;
    // The registration puts a message with this name into the outbox, so the checks below have
    // something that a refusal must not reveal.
    backend.NewAccount("irini");
    const auto file = backend.Server().DevTokenFile();
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode. 0600 lets only the owner read and write the
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    std::string token;
    std::getline(in, token);
    EXPECT_EQ(token, backend.Server().DevToken());
    EXPECT_GE(token.size(), 40u);

    // An empty value sends no header at all. The others are a stranger's guess, the token without
    // its first character and the token with one too many, so a match on just a part of it would
    // be noticed.
    for (const std::string& wrong : {std::string(), std::string("x"), token.substr(1), token + "x"}) {
        SCOPED_TRACE(wrong);
        httplib::Headers headers;
        if (!wrong.empty()) headers.emplace("X-Dev-Token", wrong);
        auto res = backend.Client().Get("/dev/outbox", headers);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(res->body.find("irini"), std::string::npos);
    }
    auto res = backend.Outbox();
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("irini"), std::string::npos);

    // A second start makes a new token.
    TestBackend other;
    EXPECT_NE(other.Server().DevToken(), token);
    // With `dev` off no token file may be written, so a production start leaves none behind.
    TestBackend production([](auto& o) { o.dev = false; });
    EXPECT_FALSE(std::filesystem::exists(production.Server().DevTokenFile()));
}

TEST(HostilePeers, WrongPasswordsAndCodesAreThrottled) {
    TestBackend backend;
    // Returns the raw answer instead of using SignIn, which records a test failure whenever the
    // grant is refused.
    auto grant = [&](const std::string& user, const std::string& password) {
        return backend.PostForm(
            "/oauth/v2/token", TestBackend::WithClient(
                                   {{"grant_type", "password"}, {"username", user}, {"password", password}}));
    };
    // Five failures are still answered 400; the fifth starts the lock, so the sixth attempt gets
    // 429 whatever its password.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grant("demo", "wrong")->status, 400);
    // Locked now, even with the right password and a different case of the name.
    auto locked = grant("DEMO", "demo-pass-2026");
    EXPECT_EQ(locked->status, 429);
    EXPECT_EQ(locked->get_header_value("Retry-After"), "30");
    EXPECT_EQ(json::parse(locked->body).at("error"), "invalid_grant");
    // One second past the 30 announced in Retry-After. The clock belongs to the test, so nothing
    // really waits.
    backend.Advance(31);
    EXPECT_EQ(grant("demo", "demo-pass-2026")->status, 200); // and the count starts again
    // Same five failures as above. They lock again only because the success in between cleared the
    // count.
    for (int i = 0; i < 5; ++i)
        grant("demo", "wrong");
    EXPECT_EQ(grant("demo", "demo-pass-2026")->status, 429);
    backend.Advance(31);
    // Each failure past the free ones doubles the lock-out.
    EXPECT_EQ(grant("demo", "wrong")->status, 400);
    // The sixth failure in a row doubles the 30 s lock to 60 s. No success came between, so
    // waiting out a lock does not clear the count.
    EXPECT_EQ(grant("demo", "demo-pass-2026")->get_header_value("Retry-After"), "60");
    backend.Advance(61);
    EXPECT_EQ(grant("demo", "demo-pass-2026")->status, 200);

    // Reset codes: guessing locks the account out of the reset too.
    ASSERT_EQ(backend.Get("/api/v2/account/resetpassword?username=demo")->status, 200);
    const std::string code = backend.OutboxToken("demo", "reset");
    auto reset = [&](const std::string& token) {
        return backend.PostForm(
            "/api/v2/account/resetpassword",
            TestBackend::WithClient({{"username", "demo"}, {"newpassword", "Another123"}, {"token", token}}));
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reset("AAAAAAAAAA")->status, 400);
    // Even the right code is refused while the lock holds. It works after the wait, so the wrong
    // guesses did not use it up.
    EXPECT_EQ(reset(code)->status, 429);
    backend.Advance(31);
    EXPECT_EQ(reset(code)->status, 200);

    // The address: after an hour the old failures are forgotten; then 20 over
    // many names, and every name waits.
    backend.Advance(3601);
    // Each name fails only once, far from the five that lock a name. The 429 answers that follow
    // therefore come from the count kept for the address, and they hit the right password of an
    // existing account as well.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(grant("nobody" + std::to_string(i), "wrong")->status, 400);
    EXPECT_EQ(grant("someone-else", "x")->status, 429);
    EXPECT_EQ(grant("demo", "Another123")->status, 429);
}

TEST(HostilePeers, TheDatabaseIsTheUsersAlone) {
    TestBackend backend;
    backend.NewAccount("yannis");
    // SQLite in write-ahead mode keeps recent pages in "-wal" and its shared index in "-shm"
    // beside the main file. User data can sit in the log, so it needs the same mode. The server is
    // still running here, so both files exist.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        struct stat info {};
        ASSERT_EQ(::stat((backend.DatabaseFile().string() + suffix).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}
