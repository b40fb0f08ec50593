#pragma once
// The runtime's one-time set-up: the tables every player shares (opcode
// words, the assisted-pointing offsets, the pixel-expansion choice) are
// built once per process. Every entry point waits for it first; the first
// caller builds them and any caller that arrives meanwhile blocks until
// they are done.
namespace capi {

void WaitForRuntime();

} // namespace capi
