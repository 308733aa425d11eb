#include "MarkerGenerator.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace Zentrel::Backend {

namespace {

// Raised whenever the drawing changes, so that caches holding the old pictures fetch the new.
constexpr int kDrawingVersion = 1;

// std::mt19937's sequence is fixed by the standard; the distributions are not, so draws are
// made from its raw output to give the same picture with any library.
class Draw {
public:
    explicit Draw(std::int64_t number) : m_Engine(static_cast<std::uint32_t>(number * 2654435761u + 17)) {}
    int Between(int low, int high) {
        return low + static_cast<int>(m_Engine() % static_cast<std::uint32_t>(high - low + 1));
    }
    cv::Scalar Colour() {
        return {double(Between(0, 255)), double(Between(0, 255)), double(Between(0, 255))};
    }
    cv::Point Point() {
        return {Between(0, MarkerGenerator::Width - 1), Between(0, MarkerGenerator::Height - 1)};
    }

private:
    std::mt19937 m_Engine;
};

} // namespace

std::vector<std::uint8_t> MarkerGenerator::Picture(std::int64_t number) {
    // OpenCV would draw on worker threads of its own, which nothing here can stop or join and
    // which are still shutting down while the server exits; a 400x300 picture gains nothing
    // from them, and requests already run in parallel.
    static const bool onCallingThread = (cv::setNumThreads(0), true);
    (void)onCallingThread;
    Draw draw(number);
    cv::Mat picture(Height, Width, CV_8UC3);
    const cv::Scalar top = draw.Colour(), bottom = draw.Colour();
    for (int y = 0; y < Height; ++y)
        picture.row(y).setTo(top + (bottom - top) * (double(y) / Height));

    for (int i = 0, shapes = draw.Between(18, 26); i < shapes; ++i) {
        const cv::Scalar colour = draw.Colour();
        switch (draw.Between(0, 3)) {
        case 0:
            cv::circle(picture, draw.Point(), draw.Between(6, 48), colour, draw.Between(0, 1) ? -1 : 3,
                       cv::LINE_AA);
            break;
        case 1:
            cv::rectangle(picture, draw.Point(), draw.Point(), colour, draw.Between(0, 1) ? -1 : 4);
            break;
        case 2: {
            std::vector<cv::Point> corners;
            for (int k = 0, n = draw.Between(3, 6); k < n; ++k)
                corners.push_back(draw.Point());
            cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{corners}, colour, cv::LINE_AA);
            break;
        }
        default:
            cv::line(picture, draw.Point(), draw.Point(), colour, draw.Between(2, 7), cv::LINE_AA);
        }
    }
    // Lettering gives corners at many scales; the number itself makes each picture unlike the next.
    static const char* const kFaces[] = {"AEGEAN", "ZENTREL", "KRITI", "MELI", "ELIA", "ALATI", "KROKOS"};
    for (int i = 0; i < 3; ++i)
        cv::putText(picture, kFaces[draw.Between(0, 6)], draw.Point(), draw.Between(0, 7),
                    0.6 + draw.Between(0, 10) / 10.0, draw.Colour(), draw.Between(1, 3), cv::LINE_AA);
    cv::putText(picture, std::to_string(number), {draw.Between(10, 120), draw.Between(90, 260)},
                cv::FONT_HERSHEY_DUPLEX, 2.2, draw.Colour(), 4, cv::LINE_AA);

    std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    if (!encoder) throw std::runtime_error("the JPEG encoder could not be started");
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(encoder.get(), picture.data, Width, static_cast<int>(picture.step), Height, TJPF_BGR,
                    &jpeg, &size, TJSAMP_420, 85, TJFLAG_FASTDCT) != 0) {
        if (jpeg) tjFree(jpeg);
        throw std::runtime_error(std::string("the marker picture could not be encoded: ") +
                                 tjGetErrorStr2(encoder.get()));
    }
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    return bytes;
}

std::string MarkerGenerator::ETag(std::int64_t number) {
    return "\"marker-v" + std::to_string(kDrawingVersion) + "-" + std::to_string(number) + "\"";
}

std::string MarkerGenerator::LastModified() {
    return "Wed, 30 Dec 2026 12:00:00 GMT";
}

std::string MarkerGenerator::MediaName(std::int64_t number) {
    return "generated/marker-" + std::to_string(number) + ".jpg";
}

} // namespace Zentrel::Backend
