#ifndef ORVIK_TESTS_GAME_CAPI_C_HOST_H
#define ORVIK_TESTS_GAME_CAPI_C_HOST_H
/* A host written in C: it serves files from a table through the player's
 * callback, measures every text as 7 pixels a byte, keeps the last file
 * written, and drives a player through the entry points alone. */
#include <stddef.h>
#include <stdint.h>

#include "game/capi/player_api.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CHostFile {
    const char* path;
    const uint8_t* data;
    int64_t size;
} CHostFile;

typedef struct CHost {
    const CHostFile* files;
    int fileCount;
    int reads, writes, measures, others;
    char written[256];      /* path of the last write */
    int64_t writtenSize;
} CHost;

/* The callback, with the host's address as its host value. */
void c_host_answer(uintptr_t host, const char* method, const char* args, const uint8_t* data, int64_t size,
                   VemraResult* out);

/* Boots a player with `bootArgs`, runs `ticks` ticks of 20 ms, and copies
 * the state report's text into `state` (cut to fit, NUL-terminated).
 * 0 on success; a negative number names the step that went wrong. */
int c_host_run(CHost* host, const char* bootArgs, int ticks, char* state, size_t stateSize);

#ifdef __cplusplus
}
#endif

#endif
