#include "core/message_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/class_db.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

// Collects the printed lines for as long as it lives.
class LineCatcher {
public:
    std::vector<std::string> lines;
    LineCatcher() {
        handler.callback = [](void* p_self, const String& p_line, bool) {
            static_cast<LineCatcher*>(p_self)->lines.push_back(u8(p_line));
        };
        handler.user_data = this;
        add_print_handler(&handler);
    }
    ~LineCatcher() { remove_print_handler(&handler); }
    bool has(const std::string& p_line) const {
        for (const std::string& l : lines)
            if (l == p_line) return true;
        return false;
    }

private:
    PrintHandlerList handler;
};

class MqTarget : public Object {
    ORVCLASS(MqTarget, Object)

public:
    std::vector<std::string> journal;
    MessageQueue* queue = nullptr;
    int last_arg_count = -1;
    int64_t last_arg_sum = 0;
    int64_t total_args = 0;

    void record(const String& p_what) { journal.push_back(u8(p_what)); }
    // Queues one more call while the queue runs.
    void requeue(const String& p_what) {
        journal.push_back(u8(p_what));
        queue->push_call(this, "record", "queued from " + p_what);
    }
    void nested_flush() {
        journal.push_back("nested");
        queue->flush();
    }
    Variant count_args(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        last_arg_count = p_argcount;
        last_arg_sum = 0;
        for (int i = 0; i < p_argcount; i++) last_arg_sum += int64_t(*p_args[i]);
        total_args += p_argcount;
        return Variant();
    }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("record", &MqTarget::record);
        ClassDB::bind_method("requeue", &MqTarget::requeue);
        ClassDB::bind_method("nested_flush", &MqTarget::nested_flush);
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "count_args", &MqTarget::count_args);
    }
    void _notification(int p_what) { journal.push_back("notify " + std::to_string(p_what)); }
    bool _set(const StringName& p_name, const Variant& p_value) {
        journal.push_back("set " + u8(String(p_name)) + "=" + u8(String(p_value)));
        return true;
    }
};

class MessageQueueTest : public orvik::test::VariantTestBase {
protected:
    MqTarget* target = nullptr;
    void SetUp() override {
        VariantTestBase::SetUp();
        target = memnew(MqTarget);
        target->journal.clear(); // its post-initialisation
    }
    void TearDown() override {
        if (target) memdelete(target);
    }
};

// The sizes of one header and one argument, as a flush sees them.
struct RecordSizes {
    uint32_t header;
    uint32_t argument;
};

RecordSizes measure_records(MqTarget* p_target) {
    RecordSizes sizes{};
    {
        MessageQueue queue;
        queue.push_notification(p_target, 10);
        queue.flush();
        sizes.header = queue.get_max_buffer_usage();
    }
    {
        MessageQueue queue;
        queue.push_call(p_target, "record", "x");
        queue.flush();
        sizes.argument = queue.get_max_buffer_usage() - sizes.header;
    }
    p_target->journal.clear();
    return sizes;
}

} // namespace

TEST_F(MessageQueueTest, RunsEveryKindInOrder) {
    MessageQueue queue;
    EXPECT_EQ(MessageQueue::get_singleton(), &queue);
    EXPECT_EQ(queue.push_call(target, "record", "first"), OK);
    EXPECT_EQ(queue.push_notification(target, 0), OK);
    EXPECT_EQ(queue.push_notification(target, 42), OK);
    EXPECT_EQ(queue.push_set(target, "speed", 3), OK);
    Variant arg = "by id";
    const Variant* args[] = {&arg};
    EXPECT_EQ(queue.push_call(target->get_instance_id(), "record", args, 1), OK);
    EXPECT_TRUE(target->journal.empty());
    queue.flush();
    EXPECT_EQ(target->journal,
              (std::vector<std::string>{"first", "notify 0", "notify 42", "set speed=3", "by id"}));
    EXPECT_FALSE(queue.is_flushing());
    target->journal.clear();
    queue.flush();
    EXPECT_TRUE(target->journal.empty());
}

TEST_F(MessageQueueTest, LeadingArgumentsEndAtTheFirstNil) {
    MessageQueue queue;
    struct Case {
        const char* name;
        Error (*push)(MqTarget*);
        int count;
        int64_t sum;
    };
    const Case cases[] = {
        {"none", [](MqTarget* t) { return MessageQueue::get_singleton()->push_call(t, "count_args"); }, 0, 0},
        {"nil second",
         [](MqTarget* t) {
             return MessageQueue::get_singleton()->push_call(t, "count_args", 5, Variant(), 7, 9);
         },
         1, 5},
        {"all eight by id",
         [](MqTarget* t) {
             return MessageQueue::get_singleton()->push_call(t->get_instance_id(), "count_args", 1, 2, 3, 4,
                                                             5, 6, 7, 8);
         },
         8, 36},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.push(target), OK) << c.name;
        queue.flush();
        EXPECT_EQ(target->last_arg_count, c.count) << c.name;
        EXPECT_EQ(target->last_arg_sum, c.sum) << c.name;
    }
}

TEST_F(MessageQueueTest, FitsOnlyBelowTheEndOfTheBuffer) {
    RecordSizes sizes = measure_records(target);
    ASSERT_GT(sizes.header, 0u);
    ASSERT_GT(sizes.argument, 0u);
    ASSERT_EQ(sizes.header % 8, 0u);
    ASSERT_EQ(sizes.argument % 8, 0u);
    constexpr uint32_t SIZE_KB = 3;
    const uint32_t buffer = SIZE_KB * 1024;

    // Notifications: a record that would end exactly at the end is refused.
    {
        MessageQueue queue(SIZE_KB);
        uint32_t accepted = 0;
        ReportCatcher reports;
        while (queue.push_notification(target, 7) == OK) accepted++;
        EXPECT_EQ(accepted, (buffer - 1) / sizes.header);
        EXPECT_TRUE(reports.has_error("Method failed. Returning: ERR_OUT_OF_MEMORY"));
        queue.flush();
        EXPECT_EQ(target->journal.size(), accepted);
        EXPECT_EQ(queue.get_max_buffer_usage(), accepted * sizes.header);
    }
    // A call whose record ends exactly at the end, and one argument fewer.
    if ((buffer - sizes.header) % sizes.argument == 0) {
        int exact = int((buffer - sizes.header) / sizes.argument);
        std::vector<Variant> values(size_t(exact), Variant(1));
        std::vector<const Variant*> args;
        for (Variant& v : values) args.push_back(&v);
        MessageQueue queue(SIZE_KB);
        ReportCatcher reports;
        EXPECT_EQ(queue.push_call(target->get_instance_id(), "count_args", args.data(), exact),
                  ERR_OUT_OF_MEMORY);
        EXPECT_EQ(queue.push_call(target->get_instance_id(), "count_args", args.data(), exact - 1), OK);
        queue.flush();
        EXPECT_EQ(target->last_arg_count, exact - 1);
    }
}

TEST_F(MessageQueueTest, SizeComesFromTheProjectSetting) {
    ProjectSettings settings;
    settings.set_setting("memory/limits/message_queue/max_size_kb", 1);
    {
        MessageQueue queue;
        ReportCatcher reports;
        while (queue.push_notification(target, 1) == OK) {
        }
        queue.flush();
        EXPECT_LT(queue.get_max_buffer_usage(), 1024u);
        EXPECT_GT(queue.get_max_buffer_usage(), 1024u - 64u);
    }
    // Without the setting, the queue registers the default.
    settings.clear("memory/limits/message_queue/max_size_kb");
    MessageQueue queue;
    EXPECT_EQ(int64_t(settings.get_setting("memory/limits/message_queue/max_size_kb")), 4096);
}

TEST_F(MessageQueueTest, ZeroSizeRefusesEverything) {
    MessageQueue queue(0);
    ReportCatcher reports;
    LineCatcher lines;
    EXPECT_EQ(queue.push_notification(target, 3), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(queue.push_set(target, "a", 1), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(queue.push_call(target, "record", "x"), ERR_OUT_OF_MEMORY);
    queue.flush();
    EXPECT_TRUE(target->journal.empty());
    EXPECT_TRUE(lines.has("Failed notification: 3 target ID: " + std::to_string(target->get_instance_id())));
    EXPECT_TRUE(lines.has("Failed set: MqTarget:a target ID: " + std::to_string(target->get_instance_id())));
    EXPECT_TRUE(
        lines.has("Failed method: MqTarget:record target ID: " + std::to_string(target->get_instance_id())));
    EXPECT_TRUE(lines.has("TOTAL BYTES: 0"));
}

TEST_F(MessageQueueTest, MessagesQueuedWhileRunningRunInTheSameFlush) {
    MessageQueue queue;
    target->queue = &queue;
    queue.push_call(target, "requeue", "a");
    queue.push_call(target, "record", "b");
    queue.flush();
    EXPECT_EQ(target->journal, (std::vector<std::string>{"a", "b", "queued from a"}));
}

TEST_F(MessageQueueTest, SpaceComesBackOnlyWhenTheFlushEnds) {
    RecordSizes sizes = measure_records(target);
    const uint32_t record = sizes.header + sizes.argument; // a call with one argument
    const int room = int((1024 - 1) / record);
    ASSERT_GT(room, 2);
    // With one record of room left, the message queued while running fits;
    // with the buffer full it does not, although the messages before it ran.
    for (int queued : {room - 1, room}) {
        MessageQueue queue(1);
        target->queue = &queue;
        target->journal.clear();
        queue.push_call(target, "requeue", "a");
        for (int i = 1; i < queued; i++) ASSERT_EQ(queue.push_call(target, "record", "filler"), OK);
        ReportCatcher reports;
        queue.flush();
        bool ran = std::count(target->journal.begin(), target->journal.end(), "queued from a") == 1;
        EXPECT_EQ(ran, queued < room) << queued;
        if (queued < room) continue;
        ASSERT_TRUE(reports.has_error("Method failed. Returning: ERR_OUT_OF_MEMORY"));
        EXPECT_EQ(reports.last().function, "push_call");
        EXPECT_EQ(reports.last().message,
                  "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_kb' in "
                  "project settings.");
    }
}

TEST_F(MessageQueueTest, SixteenBitFieldsAreGuarded) {
    MessageQueue queue;
    ReportCatcher reports;
    EXPECT_EQ(queue.push_notification(target, -1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(reports.last().error,
              "Condition \"p_notification < 0\" is true. Returned: ERR_INVALID_PARAMETER");
    EXPECT_EQ(queue.push_notification(target, 32768), ERR_INVALID_PARAMETER);
    EXPECT_EQ(queue.push_notification(target, 32767), OK);

    // The largest call: its arguments are pointed at from the heap when run.
    std::vector<Variant> values(size_t(MessageQueue::MAX_ARGUMENTS + 1), Variant(2));
    std::vector<const Variant*> args;
    for (Variant& v : values) args.push_back(&v);
    reports.clear();
    EXPECT_EQ(queue.push_call(target->get_instance_id(), "count_args", args.data(),
                              MessageQueue::MAX_ARGUMENTS + 1),
              ERR_INVALID_PARAMETER);
    EXPECT_EQ(queue.push_call(target->get_instance_id(), "count_args", args.data(), -1),
              ERR_INVALID_PARAMETER);
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(
        queue.push_call(target->get_instance_id(), "count_args", args.data(), MessageQueue::MAX_ARGUMENTS),
        OK);
    queue.flush();
    EXPECT_EQ(target->last_arg_count, MessageQueue::MAX_ARGUMENTS);
    EXPECT_EQ(target->last_arg_sum, 2 * MessageQueue::MAX_ARGUMENTS);
    EXPECT_EQ(target->journal, (std::vector<std::string>{"notify 32767"}));
}

TEST_F(MessageQueueTest, FlushStatistics) {
    MessageQueue queue;
    queue.flush();
    EXPECT_EQ(queue.get_max_buffer_usage(), 0u);
    EXPECT_FALSE(queue.is_flushing());
    queue.push_notification(target, 5);
    queue.push_notification(target, 5);
    queue.flush();
    uint32_t two = queue.get_max_buffer_usage();
    queue.push_notification(target, 5);
    queue.flush();
    EXPECT_EQ(queue.get_max_buffer_usage(), two);
}

TEST_F(MessageQueueTest, FreedTargetsAreSkippedAndCounted) {
    MessageQueue queue;
    MqTarget* doomed = memnew(MqTarget);
    queue.push_call(doomed, "record", Array()); // an argument that must still be released
    queue.push_notification(doomed, 9);
    queue.push_call(target, "record", "a");
    queue.push_call(target, "record", "b");
    queue.push_call(target, "requeue", "c");
    queue.push_set(target, "x", 1);
    queue.push_notification(target, 12);
    queue.push_notification(target, 4);
    queue.push_notification(target, 12);
    memdelete(doomed);
    {
        LineCatcher lines;
        queue.statistics();
        std::vector<std::string> expected = {"Object was deleted while awaiting a callback",
                                             "Object was deleted while awaiting a callback",
                                             "NULL count: 2",
                                             "SET x: 1",
                                             "NOTIFY 4: 1",
                                             "NOTIFY 12: 2"};
        for (const std::string& line : expected) EXPECT_TRUE(lines.has(line)) << line;
        EXPECT_TRUE(lines.has("CALL record: 2"));
        EXPECT_TRUE(lines.has("CALL requeue: 1"));
        ASSERT_FALSE(lines.lines.empty());
        EXPECT_EQ(lines.lines[2].rfind("TOTAL BYTES: ", 0), 0u);
        // Codes print in ascending order.
        auto at = [&](const std::string& l) { return std::find(lines.lines.begin(), lines.lines.end(), l); };
        EXPECT_LT(at("NOTIFY 4: 1"), at("NOTIFY 12: 2"));
        EXPECT_LT(at("SET x: 1"), at("CALL requeue: 1"));
    }
    target->queue = &queue;
    ReportCatcher reports;
    queue.flush();
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(target->journal, (std::vector<std::string>{"a", "b", "c", "set x=1", "notify 12", "notify 4",
                                                         "notify 12", "queued from c"}));
}

TEST_F(MessageQueueTest, FailedCallsAreReportedOnlyWhenAsked) {
    MessageQueue queue;
    ReportCatcher reports;
    queue.push_call(target, "no_such_method", 1);
    queue.flush();
    EXPECT_EQ(reports.count(), 0u);
    Variant arg = 1;
    const Variant* args[] = {&arg};
    queue.push_call(target->get_instance_id(), "no_such_method", args, 1, true);
    queue.flush();
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().function, "_call_function");
    EXPECT_EQ(reports.last().error,
              "Error calling deferred method: 'MqTarget::no_such_method': Method not found..");
}

TEST_F(MessageQueueTest, FlushInsideAFlushIsRefused) {
    MessageQueue queue;
    target->queue = &queue;
    queue.push_call(target, "nested_flush");
    queue.push_call(target, "record", "after");
    ReportCatcher reports;
    queue.flush();
    EXPECT_TRUE(reports.has_error("Condition \"flushing\" is true."));
    EXPECT_EQ(target->journal, (std::vector<std::string>{"nested", "after"}));
    EXPECT_FALSE(queue.is_flushing());
}

TEST_F(MessageQueueTest, OnlyOneQueueIsTheSingleton) {
    MessageQueue queue;
    {
        ReportCatcher reports;
        MessageQueue second;
        EXPECT_TRUE(reports.has_error("Condition \"singleton != nullptr\" is true."));
        EXPECT_EQ(reports.last().message, "A MessageQueue singleton already exists.");
        EXPECT_EQ(MessageQueue::get_singleton(), &queue);
        EXPECT_EQ(second.push_notification(target, 1), ERR_OUT_OF_MEMORY);
    }
    EXPECT_EQ(MessageQueue::get_singleton(), &queue);
}

TEST_F(MessageQueueTest, DestroyingTheQueueReleasesWhatItHolds) {
    {
        MessageQueue queue;
        Array shared;
        shared.push_back("kept alive by the queue");
        queue.push_call(target, "record", shared, String("text"));
        queue.push_set(target, "x", Dictionary());
        queue.push_notification(target, 3);
    }
    EXPECT_EQ(MessageQueue::get_singleton(), nullptr);
    EXPECT_TRUE(target->journal.empty());
}

TEST_F(MessageQueueTest, NullObjectsAreRefused) {
    MessageQueue queue;
    ReportCatcher reports;
    Object* none = nullptr;
    EXPECT_EQ(queue.push_call(none, "record", 1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(queue.push_set(none, "x", 1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(queue.push_notification(none, 1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(reports.count(), 3u);
}

TEST_F(MessageQueueTest, ThreadsPushWhileTheMainThreadFlushes) {
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 2000;
    MessageQueue queue;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&] {
            for (int i = 0; i < PER_THREAD; i++) {
                while (queue.push_call(target, "count_args", 1) != OK) std::this_thread::yield();
            }
            done.fetch_add(1);
        });
    }
    while (done.load() < THREADS) queue.flush();
    for (std::thread& t : threads) t.join();
    queue.flush();
    EXPECT_EQ(target->total_args, int64_t(THREADS) * PER_THREAD);
}
