// The presentation trace's hashes and rows, written to a memory file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "present/diagnostics/presentation_trace.h"
#include "present/diagnostics/trace_hash.h"
#include "support/temp_home.h"

namespace tamrok::presentation_diagnostics {
namespace {

TEST(TraceHash, IsFnv1a64) {
  struct Case {
    const char* text;
    std::uint64_t hash;
  };
  // Vectors of the FNV-1a 64-bit test suite.
  const Case cases[] = {
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
  };
  for (const Case& c : cases) {
    // A new Hash already holds the starting value of FNV-1a, which is why adding nothing yields
    // the first vector.
    Hash h;
    h.add_bytes(c.text, std::char_traits<char>::length(c.text));
    EXPECT_EQ(h.value, c.hash) << '"' << c.text << '"';
    EXPECT_EQ(h.bytes, std::char_traits<char>::length(c.text));
  }
}

TEST(TraceHash, RangeFoldsTheCountFirst) {
  // The element count goes in as eight bytes before the elements, so an empty range still hashes
  // eight bytes and differs from a Hash that was given nothing.
  const Hash empty = hash_range(std::vector<std::int32_t>{});
  EXPECT_EQ(empty.bytes, 8u);
  EXPECT_EQ(empty.value, 0xa8c7f832281a39c5ull) << "the hash of eight zero bytes";

  const Hash two = hash_range(std::vector<std::uint16_t>{0x0201, 0x0403});
  Hash by_hand;
  // The count 2 as eight little-endian bytes, then the elements: 0x0201 gives 1, 2 and 0x0403
  // gives 3, 4. That makes 8 + 4 = 12 bytes.
  const unsigned char bytes[] = {2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  by_hand.add_bytes(bytes, sizeof bytes);
  EXPECT_EQ(two.value, by_hand.value);
  EXPECT_EQ(two.bytes, 12u);
}

// A trace writing into a memory buffer.
class TraceRows : public ::testing::Test {
 protected:
  TraceRows() : trace(open_memstream(&buffer, &size)) {}
  ~TraceRows() override {
    // The stream may still write to the buffer while it is open, so it is closed before the buffer
    // is freed. After text() this is a second close of the same trace.
    trace.close();
    std::free(buffer);
  }
  // Closing comes first because the pointer and size of a memory stream are valid only after a
  // flush or a close. It also writes pending rows and ends the trace, so a test calls this last.
  std::string text() {
    trace.close();
    return std::string(buffer, size);
  }
  // The prefix brings its own trailing comma. The hash is padded to 16 hexadecimal digits, and the
  // array has one more place for the terminator.
  static std::string row(const char* prefix, const Hash& h) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h.value));
    return std::string(prefix) + std::to_string(h.bytes) + "," + hex + "\n";
  }

  // The buffer and size stay declared before the trace, whose construction passes their addresses
  // to the stream; initialised afterwards, they would overwrite what the stream had stored.
  char* buffer = nullptr;
  std::size_t size = 0;
  Trace trace;
};

TEST_F(TraceRows, RowsNameTheViewAndTheGameFrame) {
  const std::vector<std::uint8_t> mask(4, 1);
  trace.range("before a view", mask);  // dropped: no view has begun
  trace.begin(100);
  trace.range("Enhanced.mask", mask);
  trace.begin(101);
  const std::uint32_t pixels[] = {0xff0000, 0x00ff00};
  trace.range("Enhanced.picture", std::span<const std::uint32_t>(pixels));
  Hash uniforms;
  // The temporary string lives until the end of this statement, so its bytes are still there while
  // they are hashed.
  uniforms.add_bytes(std::string(512, '\0').data(), 512);
  trace.write("Enhanced.uniforms", uniforms);
  // The view number counts the begin calls from 0, while the game frame is the number the caller
  // passed: 100 belongs to view 0 and 101 to view 1.
  EXPECT_EQ(text(), "view,game_frame,component,bytes,hash\n" +
                        row("0,100,Enhanced.mask,", hash_range(mask)) +
                        row("1,101,Enhanced.picture,", hash_range(std::span(pixels))) +
                        row("1,101,Enhanced.uniforms,", uniforms));
}

TEST_F(TraceRows, InfluenceLayersRepeatUntilRedrawn) {
  // These integers only lend their addresses as identities for two buffers and a texture; their
  // values are not read.
  const int buffer_a = 1;
  const int buffer_b = 2;
  const int stamp = 3;
  const std::uint16_t texels[] = {1, 2, 3, 4};
  const float quad[16] = {0, 0, 1, 1, 1, 1, 0, 0, 8, 8, 1, 1, 1, 1, 1, 1};
  const float other[8] = {4, 4, 1, 0, 0, 1, 0.5f, 0.5f};

  trace.begin(1);
  // Makes the content of the texture known, so that a batch is hashed by its texels and not by an
  // address that changes between runs.
  trace.texture(&stamp, texels);
  trace.influence_begin(&buffer_b, 2);  // b is seen first: buffer number 0
  const InfluenceBatch b_batches[] = {{&stamp, quad}};
  trace.influence_end(&buffer_b, b_batches);
  trace.influence_begin(&buffer_a, 0);
  // Three kinds of batch: with a texture, without one, which hashes as texture 0, and without
  // vertices, which adds nothing. That is why only two hashes are expected for this layer below.
  const InfluenceBatch a_batches[] = {{&stamp, quad}, {nullptr, other}, {&stamp, {}}};
  trace.influence_end(&buffer_a, a_batches);
  trace.begin(2);  // writes view 0's pending rows
  trace.influence_begin(&buffer_a, 0);
  // The same two batches in the other order and without the empty one; the layer must keep the
  // hash it had in view 0.
  const InfluenceBatch a_swapped[] = {{nullptr, other}, {&stamp, quad}};
  trace.influence_end(&buffer_a, a_swapped);
  trace.begin(3);  // view 1: a redrawn, b repeated

  // The batch hashes: texture content hash (8 bytes, little-endian) then the vertex bytes.
  const auto batch = [](std::uint64_t texture_hash, std::span<const float> vertices) {
    Hash h;
    for (int i = 0; i < 8; ++i) {
      const auto byte = static_cast<unsigned char>(texture_hash >> (8 * i));
      h.add_bytes(&byte, 1);
    }
    h.add_bytes(vertices.data(), vertices.size_bytes());
    return h.value;
  };
  const std::uint64_t stamp_hash = hash_range(std::span(texels)).value;
  std::vector<std::uint64_t> a_hashes{batch(stamp_hash, quad), batch(0, other)};
  // Sorting the batch hashes before hashing them as a range is what makes the result independent
  // of the drawing order.
  std::sort(a_hashes.begin(), a_hashes.end());
  const Hash a = hash_range(a_hashes);
  const Hash b = hash_range(std::vector<std::uint64_t>{batch(stamp_hash, quad)});
  // Taking the text closes the trace, which writes the rows of view 2 although nothing was drawn
  // in it.
  EXPECT_EQ(text(), "view,game_frame,component,bytes,hash\n" +  // rows in name order
                        row("0,1,Influence.0.2,", b) + row("0,1,Influence.1.0,", a) +
                        row("1,2,Influence.0.2,", b) + row("1,2,Influence.1.0,", a) +
                        row("2,3,Influence.0.2,", b) + row("2,3,Influence.1.0,", a))
      << "the batch order does not change a layer's hash, and a layer not redrawn repeats";
}

TEST(PresentationTrace, AnUnwritablePathIsRefusedAtStartUp) {
  test::TempDir dir;
  // The folder "missing" is not created, so opening the file for writing fails with the system
  // error checked below.
  const std::string path = (dir / "missing" / "trace.csv").string();
  test::ScopedEnv env("TAMROK_PRESENTATION_TRACE", path.c_str());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(start_trace());
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("cannot open presentation trace " + path), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << "the system error: " << error;
  EXPECT_FALSE(trace().open());
}

TEST(PresentationTrace, WithoutThePathNothingOpens) {
  test::ScopedEnv env("TAMROK_PRESENTATION_TRACE", "");
  // An empty variable means that no trace was asked for, which counts as success; a path that
  // cannot be opened makes the same call return false.
  EXPECT_TRUE(start_trace());
  EXPECT_FALSE(trace().open());
}

}  // namespace
}  // namespace tamrok::presentation_diagnostics
