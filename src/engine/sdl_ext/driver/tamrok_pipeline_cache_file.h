/* The Vulkan pipeline cache file and its ".crc" receipt, as the Vulkan driver loads and saves
 * them.
 *
 * The cache file holds exactly what vkGetPipelineCacheData returned. Bytes handed to
 * vkCreatePipelineCache come from a driver-private format that a driver need not check, so a
 * file is used only when its size is within bounds, its 32-byte header (version one) names this
 * physical device and pipeline-cache UUID, and the receipt beside it ("TMPC1:<size>:<crc32>\n")
 * matches its bytes. Anything else is ignored and overwritten at the next save. Both files are
 * written to a temporary name and renamed, so a failed write leaves the previous file whole.
 *
 * Plain C, included by SDL's Vulkan driver (after SDL_internal.h) and by the program's tests
 * (after SDL3/SDL.h). */
#ifndef TAMROK_PIPELINE_CACHE_FILE_H
#define TAMROK_PIPELINE_CACHE_FILE_H

#define TAMROK_PIPELINE_CACHE_HEADER_SIZE 32
#define TAMROK_PIPELINE_CACHE_MAX_SIZE ((size_t)64 * 1024 * 1024)
#define TAMROK_PIPELINE_CACHE_RECEIPT_MAX 64

/* CRC-32 of zip, gzip and PNG (reflected polynomial 0xEDB88320). */
static inline Uint32 TamrokCrc32(const void *data, size_t size)
{
    const Uint8 *p = (const Uint8 *)data;
    Uint32 crc = 0xFFFFFFFFu;
    size_t i;
    int bit;
    for (i = 0; i < size; i += 1) {
        crc ^= p[i];
        for (bit = 0; bit < 8; bit += 1) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

static inline Uint32 TamrokReadLE32(const Uint8 *p)
{
    return (Uint32)p[0] | ((Uint32)p[1] << 8) | ((Uint32)p[2] << 16) | ((Uint32)p[3] << 24);
}

/* The receipt line for these bytes; returns its length. */
static inline int TamrokPipelineCacheReceiptLine(char out[TAMROK_PIPELINE_CACHE_RECEIPT_MAX + 1],
                                                 const void *data, size_t size)
{
    return SDL_snprintf(out, TAMROK_PIPELINE_CACHE_RECEIPT_MAX + 1, "TMPC1:%zu:%08x\n", size,
                        (unsigned)TamrokCrc32(data, size));
}

/* Whether a receipt's content is the line for these bytes, byte for byte. */
static inline bool TamrokPipelineCacheReceiptMatches(const void *receipt, size_t receipt_size,
                                                     const void *data, size_t size)
{
    char line[TAMROK_PIPELINE_CACHE_RECEIPT_MAX + 1];
    const int length = TamrokPipelineCacheReceiptLine(line, data, size);
    return receipt_size <= TAMROK_PIPELINE_CACHE_RECEIPT_MAX && length > 0 &&
           receipt_size == (size_t)length && SDL_memcmp(receipt, line, receipt_size) == 0;
}

/* Why cache bytes cannot be given to this device, or NULL when their header fits it. */
static inline const char *TamrokPipelineCacheHeaderProblem(const void *data, size_t size,
                                                           Uint32 vendor, Uint32 device,
                                                           const Uint8 uuid[16])
{
    const Uint8 *p = (const Uint8 *)data;
    if (size < TAMROK_PIPELINE_CACHE_HEADER_SIZE) {
        return "shorter than its header";
    }
    if (size > TAMROK_PIPELINE_CACHE_MAX_SIZE) {
        return "larger than 64 MiB";
    }
    if (TamrokReadLE32(p) != TAMROK_PIPELINE_CACHE_HEADER_SIZE) {
        return "header size is not 32";
    }
    if (TamrokReadLE32(p + 4) != 1) {
        return "header version is not 1";
    }
    if (TamrokReadLE32(p + 8) != vendor || TamrokReadLE32(p + 12) != device) {
        return "made on another device";
    }
    if (SDL_memcmp(p + 16, uuid, 16) != 0) {
        return "made by another driver";
    }
    return NULL;
}

/* Whether the receipt beside `path` is valid for these bytes. A receipt longer than a receipt
 * line can be is not read. */
static inline bool TamrokPipelineCacheReceipt(const char *path, const void *data, size_t size)
{
    char *receipt_path = NULL;
    SDL_PathInfo info;
    void *receipt;
    size_t receipt_size = 0;
    bool valid = false;
    if (SDL_asprintf(&receipt_path, "%s.crc", path) < 0) {
        return false;
    }
    if (SDL_GetPathInfo(receipt_path, &info) && info.type == SDL_PATHTYPE_FILE &&
        info.size <= TAMROK_PIPELINE_CACHE_RECEIPT_MAX) {
        receipt = SDL_LoadFile(receipt_path, &receipt_size);
        if (receipt) {
            valid = TamrokPipelineCacheReceiptMatches(receipt, receipt_size, data, size);
            SDL_free(receipt);
        }
    }
    SDL_free(receipt_path);
    return valid;
}

/* Writes the data to `to` through a temporary file and a rename. */
static inline bool TamrokReplaceFile(const char *to, const char *temporary, const void *data,
                                     size_t size)
{
    if (!SDL_SaveFile(temporary, data, size)) {
        return false;
    }
    if (!SDL_RenamePath(temporary, to)) {
        SDL_RemovePath(temporary);
        return false;
    }
    return true;
}

static inline bool TamrokPipelineCacheWriteReceipt(const char *path, const void *data, size_t size)
{
    char line[TAMROK_PIPELINE_CACHE_RECEIPT_MAX + 1];
    char *receipt_path = NULL;
    char *temporary = NULL;
    bool written = false;
    const int length = TamrokPipelineCacheReceiptLine(line, data, size);
    if (length > 0 && SDL_asprintf(&receipt_path, "%s.crc", path) >= 0 &&
        SDL_asprintf(&temporary, "%s.crc.tmp", path) >= 0) {
        written = TamrokReplaceFile(receipt_path, temporary, line, (size_t)length);
    }
    SDL_free(temporary);
    SDL_free(receipt_path);
    return written;
}

/* Loads the cache file at `path` when it may be given to this device. Returns NULL and sets
 * *data (to free with SDL_free) and *size, or returns why the file is not used ("absent" when
 * there is none). */
static inline const char *TamrokPipelineCacheLoad(const char *path, Uint32 vendor, Uint32 device,
                                                  const Uint8 uuid[16], void **data, size_t *size)
{
    SDL_PathInfo info;
    const char *problem;
    void *bytes;
    size_t length = 0;
    *data = NULL;
    *size = 0;
    if (!SDL_GetPathInfo(path, &info)) {
        return "absent";
    }
    if (info.type != SDL_PATHTYPE_FILE) {
        return "not a file";
    }
    if (info.size < TAMROK_PIPELINE_CACHE_HEADER_SIZE) {
        return "shorter than its header";
    }
    if (info.size > TAMROK_PIPELINE_CACHE_MAX_SIZE) {
        return "larger than 64 MiB";
    }
    bytes = SDL_LoadFile(path, &length);
    if (!bytes) {
        return "unreadable";
    }
    problem = TamrokPipelineCacheHeaderProblem(bytes, length, vendor, device, uuid);
    if (!problem && !TamrokPipelineCacheReceipt(path, bytes, length)) {
        problem = "its receipt does not match";
    }
    if (problem) {
        SDL_free(bytes);
        return problem;
    }
    *data = bytes;
    *size = length;
    return NULL;
}

/* Saves cache data at `path` with its receipt. Data equal to the file's rewrites nothing but a
 * missing or stale receipt. Returns whether the file and its receipt now hold the data. */
static inline bool TamrokPipelineCacheStore(const char *path, const void *data, size_t size)
{
    SDL_PathInfo info;
    char *temporary = NULL;
    bool same = false;
    if (size < 1 || size > TAMROK_PIPELINE_CACHE_MAX_SIZE) {
        return false;
    }
    if (SDL_GetPathInfo(path, &info) && info.type == SDL_PATHTYPE_FILE && info.size == size) {
        size_t length = 0;
        void *old = SDL_LoadFile(path, &length);
        same = old && length == size && SDL_memcmp(old, data, size) == 0;
        SDL_free(old);
    }
    if (!same) {
        if (SDL_asprintf(&temporary, "%s.tmp", path) < 0) {
            return false;
        }
        same = TamrokReplaceFile(path, temporary, data, size);
        SDL_free(temporary);
        if (!same) {
            return false;
        }
    }
    return TamrokPipelineCacheReceipt(path, data, size) ||
           TamrokPipelineCacheWriteReceipt(path, data, size);
}

#endif /* TAMROK_PIPELINE_CACHE_FILE_H */
