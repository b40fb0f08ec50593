// Allocator settings of the core test binary under AddressSanitizer: a
// request above 512 MiB fails with null instead of stopping the process, so
// the out-of-memory paths of the containers can be tested without really
// exhausting memory.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=512";
}
#endif
