/* The GPU timestamp slots behind TamrokVulkanTimingStart and TamrokVulkanTimingPoll.
 *
 * Sixteen slots, slot i owning queries 2i (start) and 2i+1 (end) of one 32-query timestamp pool.
 * A slot goes free -> open (start recorded into a command buffer) -> submitted (its command
 * buffer went to the queue; the slot holds a reference on the submission's fence) -> free
 * (result read, or given up). The Vulkan calls are behind a small table of functions, so the
 * Vulkan driver and the program's tests run this same code.
 *
 * Results come out in identifier order: the poll only ever looks at the submitted slot with the
 * smallest identifier. So that one lost result cannot wedge the ring, a slot is also freed when
 * its command buffer was cancelled or handed out again without being submitted, and when its
 * fence has signalled but the query results stayed unavailable for kTamrokTimingMaxMisses polls.
 *
 * Plain C, included by SDL's Vulkan driver (after SDL_internal.h) and by the program's tests
 * (after SDL3/SDL.h). */
#ifndef TAMROK_TIMING_SLOTS_H
#define TAMROK_TIMING_SLOTS_H

#define TAMROK_TIMING_SLOT_COUNT 16
#define TAMROK_TIMING_QUERY_COUNT (2 * TAMROK_TIMING_SLOT_COUNT)
/* Polls of a signalled fence whose results stay unavailable before the slot is given up. */
#define TAMROK_TIMING_MAX_MISSES 4

enum {
    TAMROK_TIMING_FREE = 0,
    TAMROK_TIMING_OPEN = 1,
    TAMROK_TIMING_SUBMITTED = 2
};

typedef struct TamrokTimingOps
{
    void *user;
    /* Records into the command buffer: reset queries first and first+1, then the top-of-pipe
     * timestamp of query first. */
    void (*write_start)(void *user, void *command_buffer, Uint32 first);
    /* Records the bottom-of-pipe timestamp of query `query`. */
    void (*write_end)(void *user, void *command_buffer, Uint32 query);
    /* True once the fence has signalled. */
    bool (*fence_signalled)(void *user, void *fence);
    /* Reads queries first and first+1 as 64-bit values each followed by its availability word
     * (out[0] start, out[1] its availability, out[2] end, out[3] its availability). */
    bool (*read)(void *user, Uint32 first, Uint64 out[4]);
    void (*fence_acquire)(void *user, void *fence);
    void (*fence_release)(void *user, void *fence);
} TamrokTimingOps;

typedef struct TamrokTimingSlot
{
    void *command_buffer;
    void *fence;
    Uint64 id;
    Uint32 state;
    Uint32 misses;
} TamrokTimingSlot;

typedef struct TamrokTimingSlots
{
    Uint32 valid_bits;   /* of the queue family's timestamps; 64 keeps every bit */
    double period_ns;    /* nanoseconds per timestamp tick */
    TamrokTimingSlot slot[TAMROK_TIMING_SLOT_COUNT];
} TamrokTimingSlots;

static inline void TamrokTimingFree(TamrokTimingSlots *slots, const TamrokTimingOps *ops, int i)
{
    TamrokTimingSlot *s = &slots->slot[i];
    if (s->fence) {
        ops->fence_release(ops->user, s->fence);
    }
    SDL_zerop(s);
}

/* Opens a timing on the command buffer. One timing at a time per command buffer: a second start
 * before submission succeeds without recording, and its identifier is never reported. */
static inline bool TamrokTimingStart(TamrokTimingSlots *slots, const TamrokTimingOps *ops,
                              void *command_buffer, Uint64 id)
{
    int i;
    for (i = 0; i < TAMROK_TIMING_SLOT_COUNT; i += 1) {
        if (slots->slot[i].state == TAMROK_TIMING_OPEN &&
            slots->slot[i].command_buffer == command_buffer) {
            return true;
        }
    }
    for (i = 0; i < TAMROK_TIMING_SLOT_COUNT; i += 1) {
        TamrokTimingSlot *s = &slots->slot[i];
        if (s->state == TAMROK_TIMING_FREE) {
            s->command_buffer = command_buffer;
            s->fence = NULL;
            s->id = id;
            s->misses = 0;
            s->state = TAMROK_TIMING_OPEN;
            ops->write_start(ops->user, command_buffer, (Uint32)(2 * i));
            return true;
        }
    }
    return false;
}

/* Before the command buffer is ended: the end timestamps of its open timings. */
static inline void TamrokTimingBeforeSubmit(TamrokTimingSlots *slots, const TamrokTimingOps *ops,
                                     void *command_buffer)
{
    int i;
    for (i = 0; i < TAMROK_TIMING_SLOT_COUNT; i += 1) {
        if (slots->slot[i].state == TAMROK_TIMING_OPEN &&
            slots->slot[i].command_buffer == command_buffer) {
            ops->write_end(ops->user, command_buffer, (Uint32)(2 * i + 1));
        }
    }
}

/* After a successful queue submission: the open timings of the command buffer wait for `fence`. */
static inline void TamrokTimingAfterSubmit(TamrokTimingSlots *slots, const TamrokTimingOps *ops,
                                    void *command_buffer, void *fence)
{
    int i;
    for (i = 0; i < TAMROK_TIMING_SLOT_COUNT; i += 1) {
        TamrokTimingSlot *s = &slots->slot[i];
        if (s->state == TAMROK_TIMING_OPEN && s->command_buffer == command_buffer) {
            ops->fence_acquire(ops->user, fence);
            s->fence = fence;
            s->state = TAMROK_TIMING_SUBMITTED;
        }
    }
}

/* The command buffer was cancelled, or is handed out again: its open timings will never be
 * submitted, so their slots are freed. */
static inline void TamrokTimingForget(TamrokTimingSlots *slots, const TamrokTimingOps *ops,
                               void *command_buffer)
{
    int i;
    for (i = 0; i < TAMROK_TIMING_SLOT_COUNT; i += 1) {
        if (slots->slot[i].state == TAMROK_TIMING_OPEN &&
            slots->slot[i].command_buffer == command_buffer) {
            TamrokTimingFree(slots, ops, i);
        }
    }
}

static inline int TamrokTimingOldest(const TamrokTimingSlots *slots)
{
    int best = -1;
    int i;
    for (i = 0; i < TAMROK_TIMING_SLOT_COUNT; i += 1) {
        const TamrokTimingSlot *s = &slots->slot[i];
        if (s->state == TAMROK_TIMING_SUBMITTED && (best < 0 || s->id < slots->slot[best].id)) {
            best = i;
        }
    }
    return best;
}

/* The oldest finished timing, without waiting. False while the oldest submitted timing is not
 * finished, even when a newer one is. */
static inline bool TamrokTimingPoll(TamrokTimingSlots *slots, const TamrokTimingOps *ops, Uint64 *id,
                             double *ms)
{
    for (;;) {
        const int i = TamrokTimingOldest(slots);
        TamrokTimingSlot *s;
        Uint64 values[4];
        Uint64 ticks;
        if (i < 0) {
            return false;
        }
        s = &slots->slot[i];
        if (!ops->fence_signalled(ops->user, s->fence)) {
            return false;
        }
        if (!ops->read(ops->user, (Uint32)(2 * i), values) || values[1] == 0 || values[3] == 0) {
            /* The GPU has finished the work, so the results should be there; a query that never
             * becomes available is given up instead of blocking every later timing. */
            s->misses += 1;
            if (s->misses < TAMROK_TIMING_MAX_MISSES) {
                return false;
            }
            TamrokTimingFree(slots, ops, i);
            continue;
        }
        ticks = values[2] - values[0];
        if (slots->valid_bits < 64) {
            ticks &= (((Uint64)1) << slots->valid_bits) - 1;
        }
        *id = s->id;
        *ms = slots->period_ns * (double)ticks / 1000000.0;
        TamrokTimingFree(slots, ops, i);
        return true;
    }
}

/* At device destruction: drops every fence reference. */
static inline void TamrokTimingReleaseAll(TamrokTimingSlots *slots, const TamrokTimingOps *ops)
{
    int i;
    for (i = 0; i < TAMROK_TIMING_SLOT_COUNT; i += 1) {
        TamrokTimingFree(slots, ops, i);
    }
}

#endif /* TAMROK_TIMING_SLOTS_H */
