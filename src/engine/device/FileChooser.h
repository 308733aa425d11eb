#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Engine {

// The desktop's own dialogue for choosing one picture file.
class FileChooser {
public:
    enum class Status { Picked, Cancelled, Unavailable };
    struct Result {
        Status status = Status::Unavailable;
        std::string path;  // with `Picked`: a local file
        std::string error; // with `Unavailable`: why, for the log
    };

    virtual ~FileChooser() = default;
    // Blocks until the user has chosen or closed the dialogue, so callers run it in a job;
    // `cancelled` is asked a few times a second and ends the wait with `Cancelled`.
    virtual Result PickPicture(const std::string& title, const std::function<bool()>& cancelled) = 0;

    // The FileChooser portal on the session bus.
    static std::unique_ptr<FileChooser> CreateDesktop();
};

} // namespace Engine
