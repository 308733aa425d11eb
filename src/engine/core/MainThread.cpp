/*
 * Keeps the id of the one claimed thread in an atomic and compares callers with it. Before Claim
 * and after Release, every thread passes the check.
 */
#include "engine/core/MainThread.h"

#include "engine/core/Log.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace Engine {
namespace {

std::atomic<std::thread::id> g_Owner{};

} // namespace

bool MainThread::IsCurrent() {
    const auto owner = g_Owner.load(std::memory_order_relaxed);
    // A default-constructed id belongs to no running thread, so it can stand for unclaimed.
    return owner == std::thread::id{} || owner == std::this_thread::get_id();
}

void MainThread::Require(std::string_view what) {
    if (IsCurrent()) return;
    std::string text =
        fmt::format("{0} touched off the main thread; scene objects belong to the frame loop", what);
    // Off the claimed thread, Log::Write queues the line for listeners instead of calling them, so
    // reporting the error does not itself touch scene objects.
    Log::Error(text);
    throw std::logic_error(text);
}

void MainThread::Claim() {
    g_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void MainThread::Release() {
    g_Owner.store(std::thread::id{}, std::memory_order_relaxed);
}

} // namespace Engine
