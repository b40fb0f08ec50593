#pragma once

// PoolVector: a shared copy-on-write array of plain elements. A handle is one
// pointer to an allocation record taken from the engine-wide MemoryPool
// table; the elements live in an ordinary allocation of exactly their count
// (no spare capacity). Elements are reached through Read and Write guards,
// which count themselves in the record's `lock`: while any guard is open the
// vector cannot be resized, so a guard's pointer stays valid for its life.
//
// Every writing operation first gives the handle a record of its own; when
// that fails (the pool is exhausted) it reports and changes nothing, since
// writing into the shared record would change every other holder's data.

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/sort_array.h"
#include "core/ustring.h"

struct MemoryPool {
    struct Alloc {
        std::atomic<uint32_t> refcount{0};
        std::atomic<uint32_t> lock{0};
        void* mem = nullptr;
        int32_t pool_id = -1;
        uint64_t size = 0; // bytes: exactly the element count times the element size
        Alloc* free_list = nullptr;
    };

    static Alloc* allocs;
    static Alloc* free_list;
    static uint32_t alloc_count;
    static uint32_t allocs_used;
    static Mutex alloc_mutex;
    static uint64_t total_memory;
    static uint64_t max_memory;

    // The engine builds the table once, with 65536 records, before any pool vector exists.
    static void setup(uint32_t p_max_allocs = 65536);
    static void cleanup();

    // A record off the free list with refcount 1, or null when all are in use.
    static Alloc* take();
    // Puts a released record (mem already freed) back on the free list.
    static void give_back(Alloc* p_alloc);
};

template <class T>
class PoolVector {
    MemoryPool::Alloc* alloc = nullptr;

    // Destroys the elements, frees the memory and returns the record.
    static void _release(MemoryPool::Alloc* p_alloc) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            p_alloc->lock.fetch_add(1);
            T* elems = static_cast<T*>(p_alloc->mem);
            int count = int(p_alloc->size / sizeof(T));
            for (int i = 0; i < count; i++) elems[i].~T();
            p_alloc->lock.fetch_sub(1);
        }
        if (p_alloc->mem) Memory::free_static(p_alloc->mem, false);
        p_alloc->mem = nullptr;
        p_alloc->size = 0;
        MemoryPool::give_back(p_alloc);
    }

    void _unreference() {
        if (!alloc) return;
        if (alloc->refcount.fetch_sub(1) == 1) _release(alloc);
        alloc = nullptr;
    }

    void _reference(const PoolVector& p_other) {
        if (alloc == p_other.alloc) return;
        _unreference();
        MemoryPool::Alloc* other = p_other.alloc;
        if (!other) return;
        // A count of 0 means the record is being released: never revive it.
        uint32_t seen = other->refcount.load();
        while (seen != 0) {
            if (other->refcount.compare_exchange_weak(seen, seen + 1)) {
                alloc = other;
                return;
            }
        }
    }

    // False (after a report) when the handle shares its record and no record
    // is free for a private copy.
    bool _copy_on_write() {
        if (!alloc || alloc->refcount.load() == 1) return true;
        MemoryPool::Alloc* fresh = MemoryPool::take();
        ERR_FAIL_COND_V_MSG(!fresh, false, "All memory pool allocations are in use, can't COW.");
        MemoryPool::Alloc* old = alloc;
        fresh->mem = Memory::alloc_static(size_t(old->size), false);
        if (!fresh->mem) {
            MemoryPool::give_back(fresh);
            ERR_FAIL_V_MSG(false, "Out of memory.");
        }
        fresh->size = old->size;
        fresh->lock.store(0);
        alloc = fresh;

        old->lock.fetch_add(1);
        const T* src = static_cast<const T*>(old->mem);
        T* dst = static_cast<T*>(fresh->mem);
        int count = int(old->size / sizeof(T));
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (count) memcpy(static_cast<void*>(dst), src, size_t(old->size));
        } else {
            for (int i = 0; i < count; i++) new (&dst[i]) T(src[i]);
        }
        old->lock.fetch_sub(1);

        if (old->refcount.fetch_sub(1) == 1) _release(old);
        return true;
    }

public:
    class Access {
        friend class PoolVector;

    protected:
        MemoryPool::Alloc* alloc = nullptr;
        T* mem = nullptr;

        void _ref(MemoryPool::Alloc* p_alloc) {
            alloc = p_alloc;
            if (alloc) {
                alloc->lock.fetch_add(1);
                mem = static_cast<T*>(alloc->mem);
            }
        }
        void _unref() {
            if (alloc) alloc->lock.fetch_sub(1);
            alloc = nullptr;
            mem = nullptr;
        }

    public:
        Access() = default;
        Access(const Access& p_other) { _ref(p_other.alloc); }
        Access& operator=(const Access& p_other) {
            if (this != &p_other) {
                MemoryPool::Alloc* a = p_other.alloc;
                _unref();
                _ref(a);
            }
            return *this;
        }
        ~Access() { _unref(); }
        void release() { _unref(); }
    };

    class Read : public Access {
    public:
        const T& operator[](int p_index) const { return this->mem[p_index]; }
        const T* ptr() const { return this->mem; }
    };

    class Write : public Access {
    public:
        T& operator[](int p_index) const { return this->mem[p_index]; }
        T* ptr() const { return this->mem; }
    };

    Read read() const {
        Read r;
        r._ref(alloc);
        return r;
    }

    // A guard on a record of this handle's own. Its ptr() is null when the
    // vector is empty, or when it is shared and no record is free for a copy.
    Write write() {
        Write w;
        if (_copy_on_write()) w._ref(alloc);
        return w;
    }

    int size() const { return alloc ? int(alloc->size / sizeof(T)) : 0; }
    bool empty() const { return !alloc || alloc->size == 0; }

    // An index outside the vector is reported and gives a default element.
    T operator[](int p_index) const {
        ERR_FAIL_INDEX_V(p_index, size(), T());
        Read r = read();
        return r[p_index];
    }

    T get(int p_index) const { return operator[](p_index); }

    void set(int p_index, const T& p_val) {
        ERR_FAIL_INDEX(p_index, size());
        Write w = write();
        if (!w.ptr()) return;
        w[p_index] = p_val;
    }

    // New elements are value-initialised: zero for numbers, the default
    // value for every other type.
    Error resize(int p_size) { return resize(p_size, true); }

    // True on failure (reported), like the other arrays of the engine; the vector is then unchanged.
    bool push_back(const T& p_val) {
        // The value may be an element of this vector: copy it before the buffer moves.
        T value = p_val;
        int s = size();
        if (resize(s + 1, false) != OK) return true;
        Write w = write();
        w[s] = std::move(value);
        return false;
    }
    bool append(const T& p_val) { return push_back(p_val); }

    void append_array(const PoolVector<T>& p_other) {
        int ds = p_other.size();
        if (ds == 0) return;
        // Appending a vector to itself: keep a share of the source before the resize.
        PoolVector<T> source = p_other;
        int bs = size();
        if (resize(bs + ds, false) != OK) return;
        Write w = write();
        Read r = source.read();
        if constexpr (std::is_trivially_copyable_v<T>) {
            memcpy(static_cast<void*>(w.ptr() + bs), r.ptr(), size_t(ds) * sizeof(T));
        } else {
            for (int i = 0; i < ds; i++) w[bs + i] = r[i];
        }
    }

    Error insert(int p_pos, const T& p_val) {
        int s = size();
        ERR_FAIL_INDEX_V(p_pos, s + 1, ERR_INVALID_PARAMETER);
        T value = p_val;
        Error err = resize(s + 1, false);
        if (err != OK) return err;
        Write w = write();
        if constexpr (std::is_trivially_copyable_v<T>) {
            memmove(static_cast<void*>(w.ptr() + p_pos + 1), w.ptr() + p_pos, size_t(s - p_pos) * sizeof(T));
        } else {
            for (int i = s; i > p_pos; i--) w[i] = std::move(w[i - 1]);
        }
        w[p_pos] = std::move(value);
        return OK;
    }

    void remove(int p_index) {
        int s = size();
        ERR_FAIL_INDEX(p_index, s);
        {
            Write w = write();
            if (!w.ptr()) return;
            if constexpr (std::is_trivially_copyable_v<T>) {
                memmove(static_cast<void*>(w.ptr() + p_index), w.ptr() + p_index + 1, size_t(s - 1 - p_index) * sizeof(T));
            } else {
                for (int i = p_index; i < s - 1; i++) w[i] = std::move(w[i + 1]);
            }
        } // the guard must close first: an open guard refuses the resize
        resize(s - 1);
    }

    void fill(const T& p_val) {
        T value = p_val;
        Write w = write();
        int s = size();
        if (!w.ptr()) return;
        for (int i = 0; i < s; i++) w[i] = value;
    }

    void invert() {
        Write w = write();
        int s = size();
        if (!w.ptr()) return;
        for (int i = 0; i < s / 2; i++) SWAP(w[i], w[s - i - 1]);
    }

    void sort() {
        int len = size();
        if (len == 0) return;
        Write w = write();
        if (!w.ptr()) return;
        SortArray<T> sorter;
        sorter.sort(w.ptr(), len);
    }

    int find(const T& p_val, int p_from = 0) const {
        if (p_from < 0) return -1;
        int s = size();
        Read r = read();
        for (int i = p_from; i < s; i++) {
            if (r[i] == p_val) return i;
        }
        return -1;
    }

    int rfind(const T& p_val, int p_from = -1) const {
        int s = size();
        if (p_from < 0) p_from = s + p_from;
        if (p_from < 0 || p_from >= s) p_from = s - 1;
        Read r = read();
        for (int i = p_from; i >= 0; i--) {
            if (r[i] == p_val) return i;
        }
        return -1;
    }

    int count(const T& p_val) const {
        int s = size();
        int amount = 0;
        Read r = read();
        for (int i = 0; i < s; i++) {
            if (r[i] == p_val) amount++;
        }
        return amount;
    }

    bool has(const T& p_val) const { return find(p_val, 0) != -1; }

    PoolVector<T> subarray(int p_from, int p_to) const {
        if (p_from < 0) p_from += size();
        if (p_to < 0) p_to += size();
        ERR_FAIL_INDEX_V(p_from, size(), PoolVector<T>());
        ERR_FAIL_INDEX_V(p_to, size(), PoolVector<T>());
        PoolVector<T> slice;
        int span = 1 + p_to - p_from;
        if (span == 0) return slice;
        // Every new element is copied over at once.
        if (slice.resize(span, false) != OK) return PoolVector<T>();
        Read r = read();
        Write w = slice.write();
        if (!w.ptr()) return PoolVector<T>();
        if constexpr (std::is_trivially_copyable_v<T>) {
            memcpy(static_cast<void*>(w.ptr()), r.ptr() + p_from, size_t(span) * sizeof(T));
        } else {
            for (int i = 0; i < span; i++) w[i] = r[p_from + i];
        }
        return slice;
    }

    String join(const String& p_delimiter) const {
        String rs;
        int s = size();
        Read r = read();
        for (int i = 0; i < s; i++) rs += String(r[i]) + p_delimiter;
        rs.erase(rs.length() - p_delimiter.length(), p_delimiter.length());
        return rs;
    }

    // True when both handles share one record (or are both empty).
    bool is_same(const PoolVector& p_other) const { return alloc == p_other.alloc; }

    PoolVector() = default;
    PoolVector(const PoolVector& p_other) { _reference(p_other); }
    PoolVector& operator=(const PoolVector& p_other) {
        _reference(p_other);
        return *this;
    }
    ~PoolVector() { _unreference(); }

private:
    // p_init false leaves new elements of plain types unset, for the callers
    // here that overwrite every one of them at once.
    Error resize(int p_size, bool p_init);
};

template <class T>
Error PoolVector<T>::resize(int p_size, bool p_init) {
    ERR_FAIL_COND_V_MSG(p_size < 0, ERR_INVALID_PARAMETER, "Size of PoolVector cannot be negative.");
    if (!alloc) {
        if (p_size == 0) return OK;
        alloc = MemoryPool::take();
        ERR_FAIL_COND_V_MSG(!alloc, ERR_OUT_OF_MEMORY, "All memory pool allocations are in use.");
        alloc->size = 0;
    } else {
        ERR_FAIL_COND_V_MSG(alloc->lock.load() > 0, ERR_LOCKED, "Can't resize PoolVector if locked.");
    }

    const uint64_t new_bytes = uint64_t(p_size) * sizeof(T);
    if (new_bytes == alloc->size) return OK;
    if (p_size == 0) {
        _unreference();
        return OK;
    }
    if (!_copy_on_write()) return ERR_OUT_OF_MEMORY;

    int cur_elements = int(alloc->size / sizeof(T));
    if (p_size > cur_elements) {
        void* mem = alloc->size == 0 ? Memory::alloc_static(size_t(new_bytes), false)
                                     : Memory::realloc_static(alloc->mem, size_t(new_bytes), false);
        if (!mem) {
            // Nothing changed yet: a record taken just now goes straight back.
            if (alloc->size == 0) _unreference();
            ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, "Out of memory.");
        }
        alloc->mem = mem;
        alloc->size = new_bytes;
        T* elems = static_cast<T*>(mem);
        if (p_init || !std::is_trivially_copyable_v<T>) {
            for (int i = cur_elements; i < p_size; i++) new (&elems[i]) T();
        }
    } else {
        T* elems = static_cast<T*>(alloc->mem);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int i = p_size; i < cur_elements; i++) elems[i].~T();
        }
        void* mem = Memory::realloc_static(alloc->mem, size_t(new_bytes), false);
        // A failed shrink keeps the larger block, which still holds the elements kept.
        if (mem) alloc->mem = mem;
        alloc->size = new_bytes;
    }
    return OK;
}
