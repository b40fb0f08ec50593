/* The game runtime's whole surface, shared by the runtime and its hosts:
 * six entry points, the host callback type and the result record. It
 * compiles as C11 and as C++.
 *
 * Ownership: every buffer that crosses is a malloc copy made by the side
 * that fills a VemraResult and released with free by the side that
 * receives it. An empty payload is always data NULL with size 0, never a
 * zero-length allocation; a record that is entirely zero means "no
 * result". Text payloads (kinds 1 and -1) are UTF-8 without a terminating
 * NUL.
 *
 * Threading: any entry point may be called from any thread, but calls for
 * one player must not overlap. Host callbacks happen only while
 * vemra_player_call runs, on its thread, and all before it returns. */
#ifndef ORVIK_GAME_CAPI_PLAYER_API_H
#define ORVIK_GAME_CAPI_PLAYER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of a result record. */
enum {
    VEMRA_KIND_NONE = 0,
    VEMRA_KIND_JSON = 1,
    VEMRA_KIND_BYTES = 2,
    VEMRA_KIND_ERROR = -1
};

typedef struct VemraResult {
    uint8_t* data; /* the payload; NULL when there is none */
    int64_t size;  /* payload length in bytes */
    int32_t kind;  /* 1 JSON text, 2 raw bytes, -1 error text, 0 no result */
} VemraResult;

/* The host callback. `host` is the value given to vemra_player_new; the
 * method, argument text and bytes live only until the callback returns.
 * `out` belongs to the runtime and arrives zero-filled; the host fills it
 * with a malloc copy, which the runtime frees in every case. */
typedef void (*VemraBridgeFn)(uintptr_t host, const char* method, const char* args, const uint8_t* data,
                              int64_t size, VemraResult* out);

/* Decodes one frame (two 16-bit dimensions, the rows, then optionally the
 * depth layer) into `pixels` and `depth`, `capacity` bytes each. Gives the
 * depth layer's offset in `data`, -1 when the frame has none, -2 on
 * failure (with the reason in `message`, when given). */
int64_t vemra_decode_frame(const uint8_t* data, int64_t size, uint8_t* pixels, uint8_t* depth, int64_t capacity,
                           int big, char* message, int64_t messageSize);

/* Decodes the samples of an audio container into `samples`, which must
 * hold exactly the container's sample count. 0 on success, -1 on failure. */
int vemra_decode_audio(const uint8_t* data, int64_t size, float* samples, int64_t capacity, int big, char* message,
                       int64_t messageSize);

/* Writes `count` samples as interleaved signed 16-bit little-endian stereo
 * into `pcm` (count × 4 bytes), with volume 0..1 and equal-power pan -1..1.
 * 0 on success, -1 on failure. */
int vemra_stereo_pcm(const float* samples, int64_t count, uint8_t* pcm, double volume, double pan);

/* A new player bound to `host` and its VemraBridgeFn; 0 when none could be
 * made (a NULL callback included). Handles are never reused. */
uintptr_t vemra_player_new(uintptr_t host, void* callback);

/* Ends a player; does nothing for a handle that names none. */
void vemra_player_close(uintptr_t handle);

/* Runs one method of the player protocol with a JSON argument text (NULL
 * or empty counts as "{}") and leaves the result in `out`; does nothing
 * when `out` is NULL. */
void vemra_player_call(uintptr_t handle, const char* method, const char* args, VemraResult* out);

/* Calls `callback`, taken as a VemraBridgeFn, with the other arguments. */
void vemra_bridge_call(void* callback, uintptr_t host, const char* method, const char* args, const uint8_t* data,
                       int64_t size, VemraResult* out);

#ifdef __cplusplus
}
#endif

#endif
