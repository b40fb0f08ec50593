/* Compiled as C11: the header must serve a host written in plain C. */
#include "tests/game/capi/c_host.h"

#include <stdlib.h>
#include <string.h>

#include "game/capi/player_api.h"

/* The text of "key":"…" in a JSON object without escapes, or NULL. */
static const char* c_host_field(const char* args, const char* key, size_t* length) {
    char pattern[32];
    size_t n = strlen(key);
    if (n + 4 > sizeof pattern) return NULL;
    pattern[0] = '"';
    memcpy(pattern + 1, key, n);
    memcpy(pattern + 1 + n, "\":\"", 4);
    const char* at = strstr(args, pattern);
    if (at == NULL) return NULL;
    at += n + 4;
    const char* end = strchr(at, '"');
    if (end == NULL) return NULL;
    *length = (size_t)(end - at);
    return at;
}

static void c_host_give(VemraResult* out, int32_t kind, const void* bytes, int64_t size) {
    out->kind = kind;
    if (size <= 0) return;
    out->data = (uint8_t*)malloc((size_t)size);
    if (out->data == NULL) {
        out->kind = VEMRA_KIND_NONE;
        return;
    }
    memcpy(out->data, bytes, (size_t)size);
    out->size = size;
}

void c_host_answer(uintptr_t hostValue, const char* method, const char* args, const uint8_t* data, int64_t size,
                   VemraResult* out) {
    CHost* host = (CHost*)hostValue;
    size_t length = 0;
    const char* path = c_host_field(args, "path", &length);
    if (strcmp(method, "read") == 0 && path != NULL) {
        host->reads++;
        for (int i = 0; i < host->fileCount; i++) {
            const CHostFile* f = &host->files[i];
            if (strlen(f->path) == length && memcmp(f->path, path, length) == 0) {
                c_host_give(out, VEMRA_KIND_BYTES, f->data, f->size);
                return;
            }
        }
        return; /* no answer: the file does not exist */
    }
    if (strcmp(method, "write") == 0 && path != NULL) {
        host->writes++;
        if (length >= sizeof host->written) length = sizeof host->written - 1;
        memcpy(host->written, path, length);
        host->written[length] = '\0';
        host->writtenSize = data != NULL ? size : 0;
        return;
    }
    if (strcmp(method, "measure") == 0) {
        host->measures++;
        size_t text = 0;
        const char* t = c_host_field(args, "text", &text);
        char width[32];
        int n = 0;
        unsigned long w = t != NULL ? (unsigned long)text * 7u : 0u;
        /* Written by hand: no stdio in the host's hot path. */
        char digits[24];
        int d = 0;
        do {
            digits[d++] = (char)('0' + w % 10u);
            w /= 10u;
        } while (w != 0u);
        while (d > 0) width[n++] = digits[--d];
        c_host_give(out, VEMRA_KIND_JSON, width, n);
        return;
    }
    host->others++;
}

static int c_host_call(uintptr_t player, const char* method, const char* args, VemraResult* out) {
    vemra_player_call(player, method, args, out);
    return out->kind;
}

int c_host_run(CHost* host, const char* bootArgs, int ticks, char* state, size_t stateSize) {
    VemraResult r = {0};
    int status = 0;
    /* The callback travels as an untyped pointer; ISO C has no cast from a
     * function pointer to one, so its bits are copied (POSIX makes both
     * the same size). */
    VemraBridgeFn fn = c_host_answer;
    void* callback = NULL;
    memcpy(&callback, &fn, sizeof callback);
    uintptr_t player = vemra_player_new((uintptr_t)host, callback);
    if (player == 0) return -1;

    vemra_player_call(player, "boot", bootArgs, NULL); /* no record: nothing runs */
    if (c_host_call(player, "state", NULL, &r) != VEMRA_KIND_JSON || r.size != 2) status = -2;
    free(r.data);
    if (status == 0 && c_host_call(player, "boot", bootArgs, &r) != VEMRA_KIND_JSON) status = -3;
    free(r.data);
    for (int i = 0; status == 0 && i < ticks; i++) {
        if (c_host_call(player, "tick", "{\"dt\":0.02}", &r) != VEMRA_KIND_JSON) status = -4;
        free(r.data);
    }
    if (status == 0 && c_host_call(player, "state", "", &r) == VEMRA_KIND_JSON && stateSize > 0) {
        size_t n = (size_t)r.size < stateSize - 1 ? (size_t)r.size : stateSize - 1;
        if (n > 0) memcpy(state, r.data, n);
        state[n] = '\0';
    } else if (status == 0) {
        status = -5;
    }
    free(r.data);
    vemra_player_close(player);
    if (status == 0 && c_host_call(player, "state", "{}", &r) != VEMRA_KIND_ERROR) status = -6;
    free(r.data);
    return status;
}
