// One instance per session: a later launch hands over, and a launch that finds the name held
// by something that does not answer still starts.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/process.h"

using namespace vantry;

namespace {

// Abstract socket names are shared by all processes in the network namespace, so the process id
// keeps two runs of these tests apart.
std::string unique_identifier(const char* what) {
    return std::string("test.vantry.") + what + "." + std::to_string(getpid());
}

// Binds the abstract name without listening: connecting to it is refused.
int hold_without_answering(const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroing the structure leaves sun_path[0] as a null byte, which is what marks the name as
    // abstract; the name itself starts at index 1.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), std::min(name.size(), sizeof(addr.sun_path) - 2));
    // Abstract names have no terminator and their length is part of the name, so the size must
    // stop after the last character. On Linux a name of 20 characters gives 2 + 1 + 20 = 23;
    // passing sizeof(addr) would bind a different name.
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::min(name.size(), sizeof(addr.sun_path) - 2));
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0) << std::strerror(errno);
    // The caller must keep this descriptor open, as the name is free again once it is closed.
    return fd;
}

}  // namespace

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsOver) {
    const auto id = unique_identifier("handover");
    auto first = platform::acquire_single_instance(id);
    ASSERT_TRUE(first.instance) << first.failure;
    std::mutex mu;
    std::condition_variable cv;
    bool called = false;
    // The callback may run on another thread, hence the mutex and the condition variable around
    // the flag.
    first.instance->listen([&](std::vector<std::string>, std::string) {
        std::lock_guard lock(mu);
        called = true;
        cv.notify_all();
    });
    auto second = platform::acquire_single_instance(id);
    EXPECT_TRUE(second.handed_over);
    EXPECT_FALSE(second.instance);
    std::unique_lock lock(mu);
    // The condition is tested before sleeping, so a hand-over that finished before this line still
    // counts.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return called; }));
}

TEST(SingleInstance, ANameHeldByNoListenerDoesNotStopTheLaunch) {
    const auto id = unique_identifier("silent");
    int holder = hold_without_answering(platform::single_instance_name(id));
    auto claim = platform::acquire_single_instance(id);
    // The third outcome of a claim: neither handed over nor holding the name, with the reason in
    // failure.
    EXPECT_FALSE(claim.handed_over) << "nothing took the launch: it must start on its own";
    EXPECT_FALSE(claim.instance);
    EXPECT_FALSE(claim.failure.empty());
    close(holder);
}

TEST(SingleInstance, ASilentPeerDoesNotHoldLaterLaunches) {
    const auto id = unique_identifier("peer");
    auto first = platform::acquire_single_instance(id);
    ASSERT_TRUE(first.instance);
    std::mutex mu;
    std::condition_variable cv;
    int calls = 0;
    first.instance->listen([&](std::vector<std::string>, std::string) {
        std::lock_guard lock(mu);
        ++calls;
        cv.notify_all();
    });
    // A peer that connects and never writes nor closes.
    int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto name = platform::single_instance_name(id);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    // The connection has to succeed, or the test would pass without a silent peer in the way.
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&addr),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    auto second = platform::acquire_single_instance(id);
    EXPECT_TRUE(second.handed_over);
    std::unique_lock lock(mu);
    // The later launch must be heard while the first connection is still open and silent; peer is
    // closed only after this check.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= 1; }));
    close(peer);
}
