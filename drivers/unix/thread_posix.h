#pragma once

// Installs the POSIX thread-naming hook for Thread::set_name.
void init_thread_posix();
