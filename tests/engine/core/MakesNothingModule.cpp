// A back-end module for BackEndModuleTest whose one factory makes nothing, as a module does when
// the service behind it does not answer.
namespace Engine {
struct BackEndHost;
}

extern "C" __attribute__((visibility("default"))) int* ZentrelCreateNothing(const Engine::BackEndHost*) {
    return nullptr;
}
