// The display's state over time: what it latches at the start of vertical blank, what a reset
// clears, layer capture on and off, and the remembered scene beneath the game's windows.

#include <algorithm>
#include <memory>

#include "emu/display/display.h"
#include "emu/display/display_pass.h"

namespace tamrok::emu {

namespace {

// At vertical blank the sprite table and its groups are copied out of live state, so line drawing
// works from a fixed snapshot while RAM goes on changing. With a second picture on, the same table
// slots are also read from the shadow RAM, which keeps indices equal in both snapshots. Reset and
// capture changes also drop the remembered line inputs. The scene tables fill word by word and
// stay until they are reset.
constexpr std::size_t kSceneUnderlayRecords = 0x10000 / 2;  // one per map word of RAM
// Bit 16 lies above the 16-bit map entry, so a recorded entry of 0 still differs from a word never
// noted.
constexpr std::uint32_t kSceneSeen = 0x10000;

}  // namespace

void Display::PassCachesDeleter::operator()(PassCaches* caches) const {
  delete caches;
}

std::unique_ptr<Display::PassCaches, Display::PassCachesDeleter> Display::make_pass_caches() {
  return std::unique_ptr<PassCaches, PassCachesDeleter>(new PassCaches{});
}

void Display::display_vblank_latch() {
  // A nonzero serial needs the host caught up and, with a second picture, the presented serial
  // caught up too; otherwise the frame gets 0.
  frame_serial =
      (host_serial == caught_up_serial && (second_ram == nullptr || presented_serial == caught_up_serial))
          ? caught_up_serial
          : 0;
  latch_sprites();
}

void Display::latch_sprites() {
  // The groups' first sprites become indices into the snapshot, which starts at port 0x05.
  sprite_groups = staged_sprite_groups;
  for (SpriteGroup& group : sprite_groups) {
    // With port 0x05 at 120, a group starting at table entry 5 becomes (5 - 120) & 0x7F = 13.
    // Negative values pass through as they are.
    if (group.first >= 0) group.first = (group.first - machine_.ports[0x05]) & 0x7F;
  }

  sprite_count = std::min<int>(machine_.ports[0x06], 128);
  const int base = (machine_.ports[0x04] & (machine_colour_mode() ? 0x3F : 0x1F)) << 9;
  for (int i = 0; i < sprite_count; ++i) {
    // The table wraps at 128 entries: from start 120, i = 10 gives 520 & 0x1FC = 8, which is entry
    // 2. The base has its low nine bits clear, so OR acts as addition.
    const int address = base | (((machine_.ports[0x05] + i) * 4) & 0x1FC);
    std::copy_n(machine_.ram + address, 4, sprite_snapshot.begin() + 4 * i);
    if (second_ram != nullptr) {
      std::copy_n(&second_ram[kSecondShadow + static_cast<std::size_t>(address)], 4,
                  &second_ram[kSecondSprites + 4 * static_cast<std::size_t>(i)]);
    }
  }
}

// Pictures are zeroed in place and keep their size. The second picture stays on, and its
// host-owned shadow bytes survive.
void Display::display_reset() {
  underlay_tile_palettes = 0;
  underlay_sprite_limit = 0;
  underlay_sprite_top = 0;
  underlay_sprite_palettes = 0;
  underlay_keep_npcs = 0;
  underlay_skip_palettes = 0;
  underlay_tile_threshold = 0;
  reset_scene_underlay();

  std::fill(framebuffer.begin(), framebuffer.end(), std::uint16_t{0});
  for (Picture& picture : no_screen2) std::fill(picture.begin(), picture.end(), std::uint16_t{0});
  for (Picture& picture : underlay_picture) {
    std::fill(picture.begin(), picture.end(), std::uint16_t{0});
  }
  cell_pixels.clear();
  forget_drawn_lines();
  if (ui_text) ui_text->clear();
  std::fill(text_mask.begin(), text_mask.end(), std::uint8_t{0});
  for (auto& slot : layers) {
    if (slot) slot->line_flags.fill(0);
  }

  second_reset();
  if (second_ram != nullptr) {
    std::fill_n(&second_ram[kSecondPicture], kScreenPixels * sizeof(std::uint16_t),
                std::uint8_t{0});
    // The game's RAM was just rebuilt; bytes the host does not own follow it.
    for (std::size_t a = 0; a < std::size_t{0x10000}; ++a) {
      if (second_ram[kSecondOwner + a] == 0) second_ram[kSecondShadow + a] = machine_.ram[a];
    }
  }
  palette_ram = machine_.ram;
  underlay_pass = 0;
  second_pass = 0;
  sprite_lookup = 0;

  sprite_count = 0;
  live_sprite_groups.fill(SpriteGroup{});
  staged_sprite_groups.fill(SpriteGroup{});
  sprite_groups.fill(SpriteGroup{});
}

void Display::forget_drawn_lines() {
  for (std::vector<LineInputs>& held : pass_caches_->held_inputs) {
    for (LineInputs& inputs : held) inputs.size = 0;
  }
}

// The line is not range-checked here, so callers must pass a visible one; a pass with no held
// inputs is skipped.
void Display::forget_drawn_line(std::size_t pass, int line) {
  std::vector<LineInputs>& held = pass_caches_->held_inputs[pass];
  if (!held.empty()) held[static_cast<std::size_t>(line)].size = 0;
}

// Repeated calls with capture on keep existing buffers; turning `second` off frees only the second
// picture's slots.
void Display::capture_layers(bool on, bool second) {
  forget_drawn_lines();
  if (!on) {
    ui_text.reset();
    text_mask.clear();
    text_mask.shrink_to_fit();
    for (auto& slot : layers) slot.reset();
    underlay_capture_mirrors_.reset();
    return;
  }
  if (!ui_text) {
    ui_text = std::make_unique<UiText>();
    text_mask.assign(kScreenPixels, 0);
  }
  for (int slot = 0; slot < kLayerSlots; ++slot) {
    auto& layer = layers[static_cast<std::size_t>(slot)];
    const bool wanted = slot < kSlotSecond || second;
    if (wanted && !layer) layer = std::make_unique<FrameLayers>();
    if (!wanted) layer.reset();
  }
}

bool Display::field_npc_sprite(int index) const {
  // Group 0 is left out. A group whose first sprite is 8 claims snapshot indices 8 to 11.
  for (int g = 1; g < kSpriteGroups; ++g) {
    const int first = sprite_groups[static_cast<std::size_t>(g)].first;
    if (first >= 0 && first <= index && index < first + 4) return true;
  }
  return false;
}

void Display::note_scene_underlay(std::uint16_t address) {
  const auto note = [&](const std::uint8_t* image, std::vector<std::uint32_t>& table) {
    const std::uint16_t entry =
        static_cast<std::uint16_t>(image[address] | image[(address + 1) & 0xFFFF] << 8);
    // Bits 9-12 hold the palette: entry 0x0A05 has palette 5, and is not recorded if bit 5 of the
    // mask is set.
    if ((underlay_skip_palettes >> ((entry >> 9) & 15)) & 1) return;
    if (table.empty()) table.resize(kSceneUnderlayRecords);
    table[address >> 1] = kSceneSeen | entry;
  };
  note(machine_.ram, scene_underlay[0]);
  if (second_ram != nullptr) note(&second_ram[kSecondShadow], scene_underlay[1]);
}

void Display::reset_scene_underlay() {
  // Emptying the tables makes the next note resize them, which zeroes every record.
  scene_underlay[0].clear();
  scene_underlay[1].clear();
}

}  // namespace tamrok::emu
