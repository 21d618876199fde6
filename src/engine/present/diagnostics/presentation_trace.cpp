/*
 * Writes one CSV row per hashed input, labelled with the current view and game frame. Most rows go
 * out at once, but influence layers are hashed when they end and held by name until the view
 * closes, either at the next begin or at close. Texture hashes and buffer names are remembered
 * across views, so a layer's hash can use a texture recorded earlier.
 */
#include "present/diagnostics/presentation_trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/debug_log.h"

namespace tamrok::presentation_diagnostics {

Trace::Trace(std::FILE* out) {
  attach(out);
}

void Trace::attach(std::FILE* out) {
  close();
  out_ = out;
  views_ = 0;
  active_ = false;
  if (out_ != nullptr) std::fputs("view,game_frame,component,bytes,hash\n", out_);
}

Trace::~Trace() {
  close();
}

void Trace::begin(std::uint64_t game_frame) {
  if (out_ == nullptr) return;
  // Flushing comes before the counters change, so pending rows carry the number and game frame of
  // the view that is ending.
  if (active_) flush_pending();
  ++views_;
  game_frame_ = game_frame;
  active_ = true;
}

void Trace::row(const std::string& name, const Hash& hash) {
  if (out_ == nullptr || !active_) return;
  std::fprintf(out_, "%llu,%llu,%s,%zu,%016llx\n", static_cast<unsigned long long>(views_ - 1),
               static_cast<unsigned long long>(game_frame_), name.c_str(), hash.bytes,
               static_cast<unsigned long long>(hash.value));
}

// The entries are not removed, which is what repeats an unchanged layer in each later view.
void Trace::flush_pending() {
  for (const auto& [name, hash] : pending_) row(name, hash);
}

void Trace::texture(const void* texture, std::span<const std::uint16_t> pixels) {
  if (out_ == nullptr || !active_) return;
  texture_hashes_[texture] = hash_range(pixels).value;
}

void Trace::influence_begin(const void* buffer, int layer) {
  if (out_ == nullptr || !active_) return;
  const auto [it, added] =
      buffer_numbers_.try_emplace(buffer, static_cast<int>(buffer_numbers_.size()));
  buffer_names_[buffer] = "Influence." + std::to_string(it->second) + "." + std::to_string(layer);
}

void Trace::influence_end(const void* buffer, std::span<const InfluenceBatch> batches) {
  if (out_ == nullptr || !active_) return;
  const auto name = buffer_names_.find(buffer);
  if (name == buffer_names_.end()) return;  // a layer that was never begun has no name
  std::vector<std::uint64_t> batch_hashes;
  for (const InfluenceBatch& batch : batches) {
    if (batch.vertices.empty()) continue;
    const auto content = texture_hashes_.find(batch.texture);
    // A texture with no recorded content counts as hash 0, and its vertices still contribute.
    const std::uint64_t texture_hash = content != texture_hashes_.end() ? content->second : 0;
    Hash h;
    unsigned char le[8];
    // The texture enters by content hash, not by pointer, because addresses can differ between two
    // runs. Fixed little-endian bytes make this part independent of the host's byte order.
    for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(texture_hash >> (8 * i));
    h.add_bytes(le, sizeof le);
    h.add_bytes(batch.vertices.data(), batch.vertices.size_bytes());
    batch_hashes.push_back(h.value);
  }
  // Sorting makes the layer's hash independent of the order in which its batches were queued.
  std::sort(batch_hashes.begin(), batch_hashes.end());
  pending_[name->second] = hash_range(batch_hashes);
}

void Trace::close() {
  if (out_ == nullptr) return;
  // Pending rows need the file still open; clearing the pointer afterwards turns a repeated close,
  // such as the destructor's, into a no-op.
  if (active_) flush_pending();
  std::fclose(out_);
  out_ = nullptr;
  active_ = false;
}

Trace& trace() {
  static Trace instance;
  return instance;
}

bool start_trace() {
  const char* path = std::getenv("TAMROK_PRESENTATION_TRACE");
  // An unset or empty variable and an already open trace all count as success, so only a failed
  // open returns false.
  if (path == nullptr || path[0] == '\0' || trace().open()) return true;
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    debug_log::say(std::string("cannot open presentation trace ") + path + ": " +
                   std::strerror(errno));
    return false;
  }
  trace().attach(out);
  return true;
}

}  // namespace tamrok::presentation_diagnostics
