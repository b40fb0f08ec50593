#pragma once

// A power-of-two ring over a Vector, indexed with a mask instead of a
// division. One slot always stays free, so a buffer of 2^n elements holds at
// most 2^n - 1 values; it is empty when the read and write positions meet.

#include "core/error_list.h"
#include "core/error_macros.h"
#include "core/vector.h"

#include <cstdint>

template <typename T>
class RingBuffer {
    Vector<T> data;
    int read_pos = 0;
    int write_pos = 0;
    int size_mask = 0;

    int inc(int& p_var, int p_size) const {
        int ret = p_var;
        p_var += p_size;
        p_var = p_var & size_mask;
        return ret;
    }

public:
    int read(T* p_buf, int p_size) {
        int left = data_left();
        p_size = p_size < left ? p_size : left;
        int pos = read_pos;
        int to_read = p_size;
        int dst = 0;
        const T* read = data.ptr();
        while (to_read) {
            int end = pos + to_read;
            end = end > size() ? size() : end;
            for (int i = pos; i < end; i++) p_buf[dst++] = read[i];
            to_read -= end - pos;
            pos = 0;
        }
        inc(read_pos, p_size);
        return p_size;
    }

    int skip_read(int p_n) {
        int left = data_left();
        p_n = p_n < left ? p_n : left;
        inc(read_pos, p_n);
        return p_n;
    }

    Error write(const T& p_v) {
        ERR_FAIL_COND_V(space_left() < 1, FAILED);
        data.writable_ptr()[inc(write_pos, 1)] = p_v;
        return OK;
    }

    int write(const T* p_buf, int p_size) {
        int left = space_left();
        p_size = p_size < left ? p_size : left;
        int pos = write_pos;
        int to_write = p_size;
        int src = 0;
        T* w = data.writable_ptr();
        while (to_write) {
            int end = pos + to_write;
            end = end > size() ? size() : end;
            for (int i = pos; i < end; i++) w[i] = p_buf[src++];
            to_write -= end - pos;
            pos = 0;
        }
        inc(write_pos, p_size);
        return p_size;
    }

    int space_left() const {
        int left = read_pos - write_pos;
        if (left < 0) return size() + left - 1;
        if (left == 0) return size() - 1;
        return left - 1;
    }

    int data_left() const { return size() - space_left() - 1; }

    int size() const { return data.size(); }

    void clear() {
        read_pos = 0;
        write_pos = 0;
    }

    // Growing keeps buffered data readable in order, also when it wraps.
    void resize(int p_power) {
        // 2^30 elements is the largest power a signed 32-bit size can hold.
        ERR_FAIL_COND(p_power < 0 || p_power > 30);
        int old_size = size();
        int new_size = 1 << p_power;
        int mask = new_size - 1;
        ERR_FAIL_COND(data.resize(new_size) != OK);
        if (old_size < new_size && read_pos > write_pos) {
            T* w = data.writable_ptr();
            for (int i = 0; i < write_pos; i++) w[(old_size + i) & mask] = w[i];
            write_pos = (old_size + write_pos) & mask;
        } else {
            read_pos = read_pos & mask;
            write_pos = write_pos & mask;
        }
        size_mask = mask;
    }

    explicit RingBuffer(int p_power = 0) { resize(p_power); }
};
