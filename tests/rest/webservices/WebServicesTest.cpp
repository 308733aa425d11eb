// The legacy web-services client on the headless engine, against the demo backend's /ws/ API
// and against loopback servers that answer as the test says.
#include "BackendServer.h"
#include "LoopbackServer.h"
#include "PumpUntil.h"
#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Paths.h"
#include "localisation/LocalisationManager.h"
#include "rest/webservices/_TemplateProject_WebServicesManager.h"
#include "ui/widgets/PopUpMessageManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace Vextan::WebServices;
using Manager = _TemplateProject_WebServicesManager;
using Vextan::Localisation::LocalisationManager;
using Vextan::PopUpUI::PopUpMessageManager;
using ZentrelTest::PumpUntil;

// Default key for StartClient. The tests against the demo backend rely on it, while those with a
// loopback server pass "k", since their responders never look at the key.
constexpr const char* kKey = "zentrel-legacy-demo";

// What the whoami action answers.
struct WhoAmI : WebServiceResponse {
    std::string Username;
    std::string Organisation;
    // The base members are joined in front of the two new ones. A list with only Username and
    // Organisation would leave the fields of the base response undescribed.
    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple_cat(
            WebServiceResponse::JsonMembers(),
            std::tuple{Member("Username", &WhoAmI::Username), Member("Organisation", &WhoAmI::Organisation)});
    }
};

// Every answer one call got.
struct Answers {
    using ErrorCallback = Manager::ErrorCallback;
    // One counter for each way a call can end. They are counts and not flags, so a callback that
    // fires twice shows up as 2 instead of passing unnoticed.
    int success = 0, expired = 0, unauthorized = 0, errors = 0;
    std::string error;
    WhoAmI who;
    LoginResponse login;
    int total() const { return success + expired + unauthorized + errors; }
    // The returned callback keeps a pointer to this object, so an Answers must stay in place until
    // its call is answered. Only the last error text is kept.
    ErrorCallback Failed() {
        return [this](const std::string& e) {
            ++errors;
            error = e;
        };
    }
};

class WebServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("zentrel-ws-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so whatever an earlier run left under the same name
        // goes first.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Engine::Paths::SetResourcesPath(ZENTREL_ASSETS_DIR);
        // Listening starts before the engine is built, so lines logged during its construction are
        // in the log as well.
        logListener =
            Engine::Log::Listen([this](Engine::LogLevel, const std::string& line) { log.push_back(line); });
        engine = std::make_unique<Engine::Engine>();
        ASSERT_TRUE(LocalisationManager::LoadDicionary("Localisation/", "en-GB"));
        // Collects each posted role. The length of the list is what shows that a first sign-in
        // posts once and a repeated one does not.
        roleObserver = Engine::MessageBus::Instance().Subscribe<UserRole>(
            Vextan::Framework::MessageType::SetPermissions,
            [this](const UserRole& r) { roles.push_back(r); });
    }
    void TearDown() override {
        // The order matters. The two subscriptions go first because their callbacks write into
        // this fixture, then the engine with the client's connections, and only then the servers
        // those connections lead to.
        roleObserver.Reset();
        logListener.Reset();
        engine.reset();
        servers.clear();
        backend.reset();
        // Comes after the backend is gone, because its database file lies in this folder.
        std::filesystem::remove_all(folder);
    }

    void StartBackend() {
        Zentrel::Backend::BackendOptions o;
        // Port 0 lets the system pick a free port, so the address has to be read from BaseUrl()
        // once the backend has started.
        o.port = 0;
        o.databaseFile = folder / "backend.db";
        o.hashing = Zentrel::Backend::PasswordHashing::Minimal;
        // Tied to the clock below: a test that adds 601 to now steps one second past this
        // lifetime.
        o.legacySessionTtlSeconds = 600;
        // The backend takes its time from now, so a session can expire without the test waiting
        // for it.
        o.clock = [this] { return now.load(); };
        backend = std::make_unique<Zentrel::Backend::BackendServer>(o);
        ASSERT_TRUE(backend->Start());
    }
    // Adds the client to a new object and points it at a server. The URL is given without a
    // closing slash, as Url() puts one before the key. Login() is static, so a test that needs no
    // session calls may drop the returned pointer.
    Manager* StartClient(const std::string& serverUrl, const std::string& key = kKey) {
        auto* object = Engine::GameObject::Create("WebServices");
        auto* client = object->AddComponent<Manager>();
        client->webServicesSettings.serverUrl = serverUrl;
        client->webServicesSettings.apiKey = key;
        return client;
    }
    // Copies the texts and leaves the queue as it is. A test that looks at the pop-ups of several
    // calls in turn has to clear the queue between them.
    std::vector<std::string> PopUps() {
        std::vector<std::string> texts;
        for (auto& m : PopUpMessageManager::messagesQueue())
            texts.push_back(m->Message);
        return texts;
    }
    // The callbacks hold a reference to the given Answers, which must therefore outlive the call.
    // A login has no expiry callback, so its result lands in success, unauthorized or errors.
    void LoginDemo(Answers& a, const std::string& organisation = "zentrel",
                   const std::string& password = "demo-pass-2026") {
        Manager::Login(
            LoginData(organisation, "demo", password),
            [&a](const LoginResponse& r) {
                ++a.success;
                a.login = r;
            },
            [&a] { ++a.unauthorized; }, a.Failed());
    }
    // The expiry callback comes from the caller, so that it can issue the call again. It must
    // raise a.expired itself, or an expired call is missing from total() and Answered() keeps
    // waiting.
    void WhoAmICall(Manager* client, Answers& a, std::function<void()> onExpired) {
        client->addWebRequest<WhoAmI>(
            HttpAction::Get, "whoami",
            [&a](const WhoAmI& w) {
                ++a.success;
                a.who = w;
            },
            std::move(onExpired), a.Failed());
    }
    // Stops as soon as enough answers are in, so it cannot show that no further one follows. Tests
    // that care about that run the engine a little longer and check total() again.
    bool Answered(const Answers& a, int count = 1) {
        return PumpUntil([&] { return a.total() >= count; });
    }
    // Looks only at lines collected so far, so it belongs after the calls whose logging is in
    // question.
    void ExpectNoSecretLogged(const std::string& secret) {
        for (auto& line : log)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    // Kept until the client's connections are closed, so stopping them waits for nobody.
    ZentrelTest::LoopbackServer& NewServer() {
        // Each server sits in its own allocation, so a reference handed out earlier stays valid
        // when a second server makes the vector grow.
        return *servers.emplace_back(std::make_unique<ZentrelTest::LoopbackServer>());
    }

    std::vector<std::unique_ptr<ZentrelTest::LoopbackServer>> servers;
    std::filesystem::path folder;
    // Counted in seconds, like the session lifetime. Atomic, so the test can move it while the
    // backend reads it from another thread.
    std::atomic<std::int64_t> now{1'900'000'000};
    std::unique_ptr<Zentrel::Backend::BackendServer> backend;
    std::unique_ptr<Engine::Engine> engine;
    std::vector<std::string> log;
    std::vector<UserRole> roles;
    // Both subscriptions are declared after log and roles, so they are destroyed before the
    // containers their callbacks fill.
    Engine::Subscription logListener;
    Engine::Subscription roleObserver;
};

TEST_F(WebServicesTest, UrlFormsAndTheLoginName) {
    WebServicesSettings s{"http://h:1/ws", "k"};
    // The key is a path segment of its own, closed by a slash, and the action name is appended
    // straight after it.
    EXPECT_EQ(s.Url(), "http://h:1/ws/k/");
    EXPECT_EQ(s.GetUrlWithParams("login", "a=1&b=2"), "http://h:1/ws/k/login?a=1&b=2");
    // The session id follows the action in the path, and parameters come after a question mark
    // that is left out when there are none.
    EXPECT_EQ(s.GetSessionUrl("whoami", "S"), "http://h:1/ws/k/whoami/S");
    EXPECT_EQ(s.GetSessionUrl("whoami", "S", "x=1"), "http://h:1/ws/k/whoami/S?x=1");
    EXPECT_EQ(LoginData("org", "user", "p").Username(), "user@org");
    // Without an organisation the name stands alone, with no trailing @.
    EXPECT_EQ(LoginData("", "user", "p").Username(), "user");
}

TEST_F(WebServicesTest, LoginWithOrganisationThenSessionCallsAgainstTheDemoBackend) {
    StartBackend();
    auto* client = StartClient(backend->BaseUrl() + "/ws");
    EXPECT_FALSE(Manager::IsLoggedIn());
    Answers login;
    LoginDemo(login);
    ASSERT_TRUE(Answered(login));
    ASSERT_EQ(login.success, 1) << login.error;
    EXPECT_EQ(login.login.UserRole, UserRole::Author);
    EXPECT_EQ(Manager::CurrentUserRole(), UserRole::Author);
    // Compares the whole list, so a second post of the same role would fail here too.
    EXPECT_EQ(roles, std::vector<UserRole>{UserRole::Author});
    EXPECT_TRUE(Manager::IsLoggedIn());
    EXPECT_EQ(client->m_sessionId, login.login.SessionId);

    Answers who;
    WhoAmICall(client, who, [&] { ++who.expired; });
    ASSERT_TRUE(Answered(who));
    ASSERT_EQ(who.success, 1) << who.error;
    EXPECT_EQ(who.who.Username, "demo");
    EXPECT_EQ(who.who.Organisation, "zentrel");

    Answers feedback;
    // The empty braces are the URL parameters, and the text travels as a form field. It holds
    // Greek letters and an ampersand, which would split the field if it were sent unencoded.
    client->addWebRequest<WebServiceResponse>(
        HttpAction::Post, "feedback", [&](const WebServiceResponse&) { ++feedback.success; },
        [&] { ++feedback.expired; }, feedback.Failed(), {},
        Manager::FormFields{{"text", "Πολύ καλό & χρήσιμο"}});
    ASSERT_TRUE(Answered(feedback));
    EXPECT_EQ(feedback.success, 1) << feedback.error;
    // Gives a late second callback time to arrive before the three calls are checked for one
    // answer each.
    engine->RunFor(0.2);
    EXPECT_EQ(login.total() + who.total() + feedback.total(), 3);
    EXPECT_TRUE(PopUps().empty());
    ExpectNoSecretLogged("demo-pass-2026");
    ExpectNoSecretLogged(client->m_sessionId);

    Manager::Logout();
    EXPECT_FALSE(Manager::IsLoggedIn());
    // Logout drops the stored login as well as the session, so nothing is left to sign in with
    // again.
    EXPECT_TRUE(client->m_loginData.empty());
}

TEST_F(WebServicesTest, AnExpiredSessionSignsInAgainAndTheReissuedCallSucceeds) {
    StartBackend();
    auto* client = StartClient(backend->BaseUrl() + "/ws");
    Answers login;
    LoginDemo(login);
    ASSERT_TRUE(Answered(login));
    const std::string first = client->m_sessionId;
    now += 601; // past the session's lifetime

    Answers retried;
    Answers who;
    // The first call ends with its expiry answer and the client does not repeat it. The callback
    // issues a new one, counted in its own Answers so that the two outcomes stay apart.
    WhoAmICall(client, who, [&] {
        ++who.expired;
        WhoAmICall(client, retried, [&] { ++retried.expired; });
    });
    ASSERT_TRUE(Answered(who));
    EXPECT_EQ(who.expired, 1);
    EXPECT_EQ(who.total(), 1);
    ASSERT_TRUE(Answered(retried));
    EXPECT_EQ(retried.success, 1) << retried.error;
    EXPECT_EQ(retried.who.Username, "demo");
    // A different id shows that the success came from a new sign-in and not from the old session
    // still being accepted.
    EXPECT_NE(client->m_sessionId, first);
    EXPECT_EQ(roles.size(), 1u); // a re-login posts no permissions
    EXPECT_TRUE(PopUps().empty());
    ExpectNoSecretLogged("demo-pass-2026");
}

TEST_F(WebServicesTest, AServerStuckOn401GetsOneReloginThenTheCallFails) {
    auto& server = NewServer();
    // Every login succeeds with the same session S1 and every other call gets 401, so signing in
    // again can never help.
    server.SetResponder([](const ZentrelTest::RecordedRequest& r) {
        if (r.path.find("/login") != std::string::npos)
            return ZentrelTest::Reply(200,
                                      R"({"Result":0,"Message":"ok","SessionId":"S1","UserRole":"Trainer"})");
        return ZentrelTest::Reply(401, R"({"Result":401,"Message":"no"})");
    });
    auto* client = StartClient(server.host() + "/ws", "k");
    Answers login;
    Manager::Login(
        LoginData("", "trainer", "pass word&=?"), [&](const LoginResponse&) { ++login.success; },
        [&] { ++login.unauthorized; }, login.Failed());
    ASSERT_TRUE(Answered(login));
    EXPECT_EQ(Manager::CurrentUserRole(), UserRole::Trainer); // the role by its name works too
    // The password contains a space and the characters that separate query fields. It has to come
    // back as one field with its value unchanged.
    ASSERT_EQ(server.requests().front().QueryFields(),
              (std::vector<std::pair<std::string, std::string>>{{"username", "trainer"},
                                                                {"password", "pass word&=?"}}));

    // The caller re-issues from its expiry callback every time: the client must still stop.
    Answers who;
    // Refers to itself by name, hence a named std::function. The first 401 leads to a new login
    // and expired becomes 1, then the call issued again gets 401 and ends in errors, which becomes
    // 1.
    std::function<void()> reissue = [&] {
        ++who.expired;
        WhoAmICall(client, who, reissue);
    };
    WhoAmICall(client, who, reissue);
    // Waits for the error and not for any answer, because the expiry alone already brings total()
    // to 1.
    ASSERT_TRUE(PumpUntil([&] { return who.errors > 0; }));
    engine->RunFor(0.5);
    EXPECT_EQ(who.expired, 1);
    EXPECT_EQ(who.errors, 1);
    EXPECT_EQ(who.error, LocalisationManager::T("UNAUTHORIZED_MESSAGE"));
    // login, the call, the re-login, the re-issued call: nothing more
    EXPECT_EQ(server.requestCount(), 4u);
    // One pop-up for two refused calls: the expiry that was followed by a new login shows none.
    EXPECT_EQ(PopUps(), std::vector<std::string>{LocalisationManager::T("UNAUTHORIZED_MESSAGE")});
    ExpectNoSecretLogged("pass word");
}

TEST_F(WebServicesTest, RefusedLoginAndOtherStatusesShowTheirPopUpTexts) {
    auto& server = NewServer();
    // Read by the responder for each request, so one server can refuse first and break later.
    std::atomic<int> status{401};
    server.SetResponder([&](const ZentrelTest::RecordedRequest&) {
        return ZentrelTest::Reply(status.load(), status == 401 ? R"({"Result":401,"Message":"no"})" : "boom",
                                  "text/plain");
    });
    StartClient(server.host() + "/ws", "k");

    Answers refused;
    LoginDemo(refused);
    ASSERT_TRUE(Answered(refused));
    EXPECT_EQ(refused.unauthorized, 1);
    EXPECT_EQ(PopUps(), std::vector<std::string>{LocalisationManager::T("UNAUTHORIZED_MESSAGE")});
    EXPECT_FALSE(Manager::IsLoggedIn());
    EXPECT_TRUE(roles.empty());

    // The refusal's pop-up is still queued and would spoil the comparison below.
    PopUpMessageManager::messagesQueue().clear();
    status = 500;
    Answers failed;
    LoginDemo(failed);
    ASSERT_TRUE(Answered(failed));
    EXPECT_EQ(failed.errors, 1);
    EXPECT_EQ(failed.error, "boom");
    EXPECT_EQ(PopUps(), std::vector<std::string>{LocalisationManager::T("WEBSERVICE_ERROR_MESSAGE") +
                                                 "\nmessage:boom\nstatus:500"});
    // Matches a complete log line, so the wording, the status and the message must all agree.
    EXPECT_NE(std::find(log.begin(), log.end(), "VextanWebServicesManager error, status 500, message boom"),
              log.end());
    // Both sides of the pop-up comparison go through T(), so it would hold even if the text
    // contained this marker. This check rules that out.
    EXPECT_EQ(PopUps().front().find("_NO_KEY_"), std::string::npos);

    // No server at all: the platform's words, status 0.
    PopUpMessageManager::messagesQueue().clear();
    // The settings are changed on the running client, and the next login already goes to the new
    // address.
    Manager::Instance()->webServicesSettings.serverUrl =
        "http://127.0.0.1:" + std::to_string(ZentrelTest::LoopbackServer::ClosedPort()) + "/ws";
    Answers unreachable;
    LoginDemo(unreachable);
    ASSERT_TRUE(Answered(unreachable));
    EXPECT_EQ(unreachable.errors, 1);
    ASSERT_EQ(PopUps().size(), 1u);
    EXPECT_NE(PopUps().front().find("status:0"), std::string::npos) << PopUps().front();
    ExpectNoSecretLogged("demo-pass-2026");
}

TEST_F(WebServicesTest, EveryCallGetsExactlyOneAnswerWhateverGoesWrong) {
    auto& server = NewServer();
    server.SetResponder([](const ZentrelTest::RecordedRequest& r) {
        if (r.path.find("/login") != std::string::npos)
            return ZentrelTest::Reply(200, "<html>not json</html>");
        return ZentrelTest::Reply(200, R"({"Result":0,"Message":"ok"})");
    });
    auto* client = StartClient(server.host() + "/ws", "k");

    Answers unreadable; // a login answer that does not decode
    LoginDemo(unreadable);
    ASSERT_TRUE(Answered(unreadable));
    EXPECT_EQ(unreadable.errors, 1);
    EXPECT_FALSE(Manager::IsLoggedIn());

    Answers unknown; // an action the queue does not know
    WebRequest odd;
    // A value outside the named actions can only be made with a cast, so the request is built by
    // hand and put straight into the queue.
    odd.httpAction = static_cast<HttpAction>(7);
    odd.url = server.host() + "/ws/k/x";
    odd.onSuccess = [&](const std::string&) { ++unknown.success; };
    odd.onError = [&](std::int64_t, const std::string&) { ++unknown.errors; };
    client->manager->AddWebRequestToQueue(odd);

    Answers throwing; // a success callback that throws: logged, and the queue goes on
    client->addWebRequest<WebServiceResponse>(
        HttpAction::Get, "ping",
        [&](const WebServiceResponse&) {
            ++throwing.success;
            throw std::runtime_error("reader broke");
        },
        [&] { ++throwing.expired; }, throwing.Failed());
    Answers after;
    client->addWebRequest<WebServiceResponse>(
        HttpAction::Get, "ping", [&](const WebServiceResponse&) { ++after.success; },
        [&] { ++after.expired; }, after.Failed());
    // Waiting for the last call shows that neither the unknown action nor the throwing callback
    // stopped the queue.
    ASSERT_TRUE(Answered(after));
    engine->RunFor(0.3);
    EXPECT_EQ(unknown.total(), 1);
    EXPECT_EQ(unknown.errors, 1);
    // The exception comes after success was counted. A total of 1 means it was not reported to the
    // error callback as a second answer.
    EXPECT_EQ(throwing.total(), 1);
    EXPECT_EQ(after.success, 1);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](auto& l) { return l.find("reader broke") != std::string::npos; }));

    // A refused session with nothing to sign in again with: logged, and answered once.
    auto& refusing = NewServer();
    refusing.SetResponder(
        [](const ZentrelTest::RecordedRequest&) { return ZentrelTest::Reply(401, "expired"); });
    // The same client now talks to a server that refuses everything. No login has succeeded so far
    // in this test.
    client->webServicesSettings.serverUrl = refusing.host() + "/ws";
    Answers nobody;
    WhoAmICall(client, nobody, [&] { ++nobody.expired; });
    ASSERT_TRUE(Answered(nobody));
    engine->RunFor(0.3);
    EXPECT_EQ(nobody.total(), 1);
    // With no new sign-in possible the 401 goes to the error callback and not to the expiry
    // callback, so the caller is not invited to try again.
    EXPECT_EQ(nobody.errors, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "onSessionExpired : expired"), log.end());
    // A single request shows that no login was attempted.
    EXPECT_EQ(refusing.requestCount(), 1u);
}

} // namespace
