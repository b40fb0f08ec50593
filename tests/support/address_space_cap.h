#pragma once

// Out-of-memory paths on demand: caps the process's address space just
// above what it maps now. Large blocks, which the allocator maps one by one,
// can then no longer be had, while small ones still come from memory it
// already holds. Meant for a death test's child process; a block of the size
// asked about must be large (say 1 MiB or more). Lift the cap before the
// child exits: the leak check at exit needs memory of its own.

namespace orvik::test {

// False when the current size could not be read or the limit not set.
bool cap_address_space();
// Back to the limit the process had before.
void lift_address_space_cap();
// Lifts the cap and ends the process with the given code.
[[noreturn]] void exit_uncapped(int p_code);

} // namespace orvik::test
