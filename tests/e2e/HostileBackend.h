#pragma once

#include "LoopbackServer.h"

#include <atomic>
#include <string>

namespace ZentrelTest {

// A backend on loopback that answers as a careless or hostile one may, for the first-road
// tests and the end-to-end script:
// - user "wordy" gets a whole page (about 2,000 words) as the text of its sign-in error;
// - user "slow" gets no answer until the server stops;
// - anybody else signs in and finds one shop and one product whose picture URLs hold a space
//   and Greek letters, as a person would write them;
// - every account call fails with a field error about the password ("modelState").
class HostileBackend {
public:
    HostileBackend();

    std::string host() const { return m_Server.host(); }
    LoopbackServer& server() { return m_Server; }
    // The language of the long error text.
    void SetGreek(bool greek) { m_Greek = greek; }

    static std::string LongText(bool greek);
    static constexpr const char* CoverPath = "/covers/summer box.jpg";
    static constexpr const char* MarkerPath = "/markers/Μάρκερ%201.png";
    static constexpr const char* FieldError = "The password must contain a digit";

private:
    Reply Answer(const RecordedRequest& request) const;

    std::string m_Picture;
    std::string m_LongEnglish, m_LongGreek;
    std::atomic<bool> m_Greek{false};
    LoopbackServer m_Server; // last: it answers through the members above
};

} // namespace ZentrelTest
