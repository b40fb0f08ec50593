#include "core/command_queue_mt.h"

#include <chrono>
#include <thread>

#include "core/os/memory.h"
#include "core/os/os.h"

namespace {

constexpr uint32_t IN_USE = 1;

uint32_t clamp_size_kb(int64_t p_size_kb) {
    if (p_size_kb < CommandQueueMT::MIN_SIZE_KB) {
        WARN_PRINT(
            "The command queue size setting is too small to hold the largest command; raised to 4 KiB.");
        p_size_kb = CommandQueueMT::MIN_SIZE_KB;
    } else if (p_size_kb > CommandQueueMT::MAX_SIZE_KB) {
        WARN_PRINT("The command queue size setting is too large; lowered to 1 GiB.");
        p_size_kb = CommandQueueMT::MAX_SIZE_KB;
    }
    return uint32_t(p_size_kb * 1024);
}

} // namespace

CommandQueueMT::CommandQueueMT(bool p_sync, int64_t p_size_kb) {
    uint32_t size = clamp_size_kb(p_size_kb);
    command_mem = static_cast<uint8_t*>(memalloc(size));
    // Without its buffer the queue cannot carry a single call, and every
    // producer would wait for room forever.
    CRASH_COND_MSG(!command_mem, "Out of memory for the command queue.");
    command_mem_size = size;
    if (p_sync) sync = memnew(Semaphore);
}

CommandQueueMT::~CommandQueueMT() {
    // Commands still pending are destroyed without running, so that the
    // references, texts and values they carry are released. They walk as
    // flush_one walks them, wrap markers included.
    while (read_word != write_word) {
        const uint32_t offset = read_word >> 1;
        const uint32_t body = header_at(offset) >> 1;
        if (body == 0) {
            read_word = (read_word & 1) ^ 1;
            continue;
        }
        read_word = ((offset + 8 + body) << 1) | (read_word & 1);
        reinterpret_cast<CommandBase*>(command_mem + offset + 8)->~CommandBase();
    }
    if (sync) memdelete(sync);
    memfree(command_mem);
}

void CommandQueueMT::wait_for_flush() {
    if (OS* os = OS::get_singleton()) {
        os->delay_usec(1000);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int64_t CommandQueueMT::reserve(uint64_t p_block_size) {
    // Sizes in 64 bits: a block size near the 32-bit limit must not wrap
    // into a small one that seems to fit.
    const uint64_t size = command_mem_size;
    // Command types are checked against the smallest buffer when compiled,
    // so this cannot happen; were it to, no amount of waiting would help.
    CRASH_COND_MSG(p_block_size * 2 + sizeof(uint32_t) > size, "Command too large for the command queue.");
    // Each pass either gives back a block or wraps once; the buffer holds at
    // most size / 8 blocks, so this bounds the passes.
    const uint64_t max_passes = size / 8 + 2;
    for (uint64_t pass = 0; pass < max_passes; pass++) {
        const uint32_t w = write_word >> 1;
        const uint32_t r = release_offset;
        if (w < r) {
            // Stay strictly behind released space so the writer never
            // catches up with it.
            if (uint64_t(w) + p_block_size < r) return store_header(w, p_block_size);
            if (!dealloc_one()) return -1;
            continue;
        }
        // At least 4 bytes stay behind a block for a wrap marker.
        if (uint64_t(w) + p_block_size + 4 <= size) return store_header(w, p_block_size);
        if (r == 0) {
            // Never wrap onto the unreleased block at offset 0.
            if (!dealloc_one()) return -1;
            continue;
        }
        ERR_FAIL_COND_V(size - w < 8, -1);
        header_at(w) = IN_USE; // wrap marker
        write_word = ((write_word & 1) ^ 1);
        wake_consumer();
    }
    return -1;
}

int64_t CommandQueueMT::store_header(uint32_t p_offset, uint64_t p_block_size) {
    const uint32_t body = uint32_t(p_block_size - 8);
    header_at(p_offset) = (body << 1) | IN_USE;
    write_word = ((p_offset + uint32_t(p_block_size)) << 1) | (write_word & 1);
    return int64_t(p_offset) + 8;
}

int64_t CommandQueueMT::reserve_wait(uint64_t p_block_size) {
    lock();
    int64_t body = reserve(p_block_size);
    while (body < 0) {
        unlock();
        wait_for_flush();
        lock();
        body = reserve(p_block_size);
    }
    return body;
}

bool CommandQueueMT::dealloc_one() {
    // A wrap marker the consumer has passed sends the release offset back to
    // 0; there is at most one marker per lap.
    for (int step = 0; step < 2; step++) {
        if (release_offset == (write_word >> 1)) return false;
        const uint32_t word = header_at(release_offset);
        if (word == 0) {
            release_offset = 0;
            continue;
        }
        if (word & IN_USE) return false;
        release_offset += 8 + (word >> 1);
        return true;
    }
    return false;
}

CommandQueueMT::SyncSemaphore* CommandQueueMT::_alloc_sync_sem() {
    while (true) {
        lock();
        for (SyncSemaphore& ss : sync_sems) {
            if (!ss.in_use.load()) {
                ss.in_use.store(true);
                unlock();
                return &ss;
            }
        }
        unlock();
        wait_for_flush();
    }
}

bool CommandQueueMT::flush_one(bool p_lock) {
    if (p_lock) lock();
    // One wrap marker at most stands before the next command.
    for (int step = 0; step < 2; step++) {
        if (read_word == write_word) break;
        const uint32_t offset = read_word >> 1;
        const uint32_t word = header_at(offset);
        const uint32_t body = word >> 1;
        if (body == 0) {
            header_at(offset) = 0;
            read_word = (read_word & 1) ^ 1;
            continue;
        }
        read_word = ((offset + 8 + body) << 1) | (read_word & 1);
        CommandBase* cmd = reinterpret_cast<CommandBase*>(command_mem + offset + 8);
        if (p_lock) unlock();
        cmd->call();
        if (p_lock) lock();
        cmd->post();
        cmd->~CommandBase();
        header_at(offset) &= ~IN_USE;
        if (p_lock) unlock();
        return true;
    }
    if (p_lock) unlock();
    return false;
}

void CommandQueueMT::flush_all() {
    lock();
    while (flush_one(false)) {
    }
    unlock();
}

void CommandQueueMT::wait_and_flush_one() {
    ERR_FAIL_COND(!sync);
    sync->wait();
    flush_one();
}
