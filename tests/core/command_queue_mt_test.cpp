#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/command_queue_mt.h"
#include "tests/core/report_catcher.h"

namespace {

struct Server {
    std::vector<int64_t> log;
    std::string text;
    std::atomic<int64_t> total{0};
    bool exit = false;

    void add(int64_t p_value) {
        log.push_back(p_value);
        total.fetch_add(p_value);
    }
    void add3(int64_t p_a, int64_t p_b, int64_t p_c) { add(p_a + p_b + p_c); }
    void set_text(const std::string& p_text) { text = p_text; }
    int64_t twice(int64_t p_value) { return p_value * 2; }
    void finish() { exit = true; }
    void keep(std::shared_ptr<int> p_value) { kept = p_value; }
    std::shared_ptr<int> kept;
};

// A consumer thread as the threaded servers run it: one command per wake-up
// until told to stop, then whatever is left.
struct Consumer {
    CommandQueueMT& queue;
    Server& server;
    std::thread thread;

    Consumer(CommandQueueMT& p_queue, Server& p_server) : queue(p_queue), server(p_server) {
        thread = std::thread([this] {
            while (!server.exit) queue.wait_and_flush_one();
            queue.flush_all();
        });
    }
    void stop() {
        queue.push(&server, &Server::finish);
        thread.join();
    }
};

TEST(CommandQueueMT, RunsCommandsInOrderWithArgumentsCopiedAtPush) {
    CommandQueueMT queue(false);
    Server server;
    std::string text = "before";
    queue.push(&server, &Server::add, int64_t(1));
    queue.push(&server, &Server::set_text, text);
    queue.push(&server, &Server::add3, int64_t(1), int64_t(2), int64_t(3));
    text = "after"; // the command holds its own copy
    EXPECT_TRUE(server.log.empty());
    queue.flush_all();
    EXPECT_EQ(server.log, (std::vector<int64_t>{1, 6}));
    EXPECT_EQ(server.text, "before");
    EXPECT_EQ(queue.get_read_word(), queue.get_write_word());
    EXPECT_FALSE(queue.flush_one());
}

// A 4 KiB ring of 64-byte blocks: 63 fit before the end (the 64th would end
// exactly at the end, leaving no room for a wrap marker), the writer does not
// wrap while the release offset is 0, and after a wrap it stays strictly
// behind the released space.
TEST(CommandQueueMT, WrapsOnlyOntoGivenBackSpace) {
    CommandQueueMT queue(false, 4);
    ASSERT_EQ(queue.get_buffer_size(), 4096u);
    Server server;
    queue.push(&server, &Server::add3, int64_t(0), int64_t(0), int64_t(1));
    const uint32_t block = queue.get_write_word() >> 1;
    ASSERT_EQ(block, 64u);
    for (int i = 1; i < 63; i++) queue.push(&server, &Server::add3, int64_t(0), int64_t(0), int64_t(1));
    EXPECT_EQ(queue.get_write_word(), 63u * 64 << 1);

    queue.flush_all();
    EXPECT_EQ(server.log.size(), 63u);
    EXPECT_EQ(queue.get_read_word(), queue.get_write_word());
    EXPECT_EQ(queue.get_release_offset(), 0u); // only producers give space back

    queue.push(&server, &Server::add3, int64_t(0), int64_t(0), int64_t(2));
    EXPECT_EQ(queue.get_write_word(), (64u << 1) | 1); // stored at 0, epoch flipped
    EXPECT_EQ(queue.get_release_offset(), 128u);       // ends strictly before it
    queue.flush_all();
    EXPECT_EQ(server.log.back(), 2);
    EXPECT_EQ(queue.get_read_word(), queue.get_write_word());
}

// A queue that goes while commands wait destroys them unrun, so what their
// arguments hold is released; the walk crosses a wrap marker.
TEST(CommandQueueMT, PendingCommandsAreDestroyedUnrunAtShutdown) {
    Server server;
    auto shared = std::make_shared<int>(7);
    {
        CommandQueueMT queue(false, 4);
        for (int i = 0; i < 60; i++) queue.push(&server, &Server::add3, int64_t(0), int64_t(0), int64_t(1));
        queue.flush_all();
        queue.push(&server, &Server::add, int64_t(5)); // pending from here on
        for (int i = 0; i < 10; i++) queue.push(&server, &Server::keep, shared);
        ASSERT_EQ(queue.get_write_word() & 1, 1u); // the ring wrapped
        EXPECT_EQ(shared.use_count(), 11);
    }
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_EQ(server.log.size(), 60u);
    EXPECT_EQ(server.kept, nullptr);
}

TEST(CommandQueueMT, SizeSettingIsKeptWithinWorkableBounds) {
    struct Case {
        int64_t size_kb;
        uint32_t bytes;
        size_t warnings;
    };
    const Case cases[] = {
        {-5, 4096, 1}, {0, 4096, 1}, {1, 4096, 1}, {4, 4096, 0}, {256, 262144, 0},
    };
    for (const Case& c : cases) {
        orvik::test::ReportCatcher reports;
        CommandQueueMT queue(false, c.size_kb);
        EXPECT_EQ(queue.get_buffer_size(), c.bytes) << c.size_kb;
        EXPECT_EQ(reports.count(), c.warnings) << c.size_kb;
    }
}

TEST(CommandQueueMT, WaitWithoutConsumerSemaphoreIsRefused) {
    CommandQueueMT queue(false);
    Server server;
    queue.push(&server, &Server::add, int64_t(5));
    orvik::test::ReportCatcher reports;
    queue.wait_and_flush_one();
    EXPECT_TRUE(reports.has_error("Condition \"!sync\" is true."));
    EXPECT_TRUE(server.log.empty());
}

// A producer pushing far more than the smallest ring holds must wait for the
// consumer, not spin or lose commands.
TEST(CommandQueueMT, ProducerThroughSmallRingLosesNothing) {
    constexpr int64_t COMMANDS = 3000;
    CommandQueueMT queue(true, 4);
    Server server;
    Consumer consumer(queue, server);
    std::thread producer([&] {
        for (int64_t i = 1; i <= COMMANDS; i++) queue.push(&server, &Server::add, i);
    });
    producer.join();
    consumer.stop();
    ASSERT_EQ(server.log.size(), size_t(COMMANDS));
    for (int64_t i = 0; i < COMMANDS; i++) ASSERT_EQ(server.log[size_t(i)], i + 1);
}

// Nine callers waiting at once: eight hold the slots, the ninth waits for one.
TEST(CommandQueueMT, NineWaitingCallersAllGetTheirResults) {
    constexpr int CALLERS = 9;
    CommandQueueMT queue(true);
    Server server;
    Consumer consumer(queue, server);
    int64_t results[CALLERS] = {};
    std::vector<std::thread> callers;
    for (int i = 0; i < CALLERS; i++) {
        callers.emplace_back([&, i] {
            for (int round = 0; round < 20; round++) {
                int64_t value = -1;
                queue.push_and_ret(&server, &Server::twice, &value, int64_t(i * 100 + round));
                EXPECT_EQ(value, (i * 100 + round) * 2);
                results[i] += value;
            }
            queue.push_and_sync(&server, &Server::add, int64_t(1));
        });
    }
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(server.total.load(), CALLERS); // every synced call had run on return
    consumer.stop();
    for (int i = 0; i < CALLERS; i++) EXPECT_EQ(results[i], (i * 100 * 20 + 190) * 2);
}

} // namespace
