// Story scenes' projectiles, bank 0x3C (0x3C0382-0x3C057F and 0x3C06BE-0x3C0766): the burst, a
// 16 x 16 animation beside the player played from the step table at 0x3C0509 while a small
// projectile flies a parabola from the step table at 0x3C0501; the falling projectile that comes
// to rest and stays on the field through a pre-sprite handler until a command removes it; and
// the darkening of the background palettes in eight steps.

#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kPose = 0xD521;
constexpr std::uint8_t kFacingUp = 1;
constexpr std::uint8_t kThrowingPose = 0x42;

// The burst's records: the main animation's frames left, step, frame number, position and
// offset; the projectile's frames left, step, tile offset, position and velocity (8.8).
constexpr std::uint16_t kMainLeft = 0xD6FE;
constexpr std::uint16_t kMainStep = 0xD6FF;
constexpr std::uint16_t kMainFrame = 0xD700;
constexpr std::uint16_t kMainX = 0xD701;
constexpr std::uint16_t kMainY = 0xD702;
constexpr std::uint16_t kMainOffset = 0xD703;
constexpr std::uint16_t kShotLeft = 0xD705;
constexpr std::uint16_t kShotStep = 0xD706;
constexpr std::uint16_t kShotTile = 0xD707;
constexpr std::uint16_t kShotX = 0xD708;
constexpr std::uint16_t kShotY = 0xD70A;
constexpr std::uint16_t kShotSpeedX = 0xD70C;
constexpr std::uint16_t kShotSpeedY = 0xD70E;
constexpr std::uint16_t kShotSteps = 0x0501;  // {frames, tile offset}
constexpr std::uint16_t kMainSteps = 0x0509;  // {frames, frame number, X offset, -}
constexpr std::uint8_t kFinished = 0xFF;
constexpr std::uint16_t kGravity = 0x0010;

constexpr std::uint16_t kRestingAt = kWorkArea;
constexpr std::uint16_t kRestingHandler = 0x06BE;
constexpr std::uint16_t kRestingTile = 0x0C90;
constexpr std::uint16_t kFallFrames = 39;

// The frames left of a step counted down; at 0 the next step of `table` (records of `size`
// bytes) is loaded: its index counted up at `step`, and its frames returned. `load` stores the
// rest of the record and may end the animation (false).
template <class Load>
bool next_step(Machine& m, std::uint16_t left, std::uint16_t step, std::uint16_t table,
               std::uint16_t size, std::uint8_t& frames, Load&& load) {
  const std::uint16_t ss = m.regs->ss;
  frames = computed::increment<std::uint8_t>(m, m.rd8(ss, left), true);
  if (frames == 0) {
    const std::uint8_t index = computed::increment<std::uint8_t>(m, m.rd8(ss, step), false);
    m.wr8(ss, step, index);
    const auto record = static_cast<std::uint16_t>(table + size * index);
    if (!load(record)) return false;
    frames = m.rd8(m.regs->cs, record);
  }
  m.wr8(ss, left, frames);
  return true;
}

// The projectile's pass: a step, gravity, the move and its flickering sprite.
bool fly_projectile(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  std::uint8_t frames = 0;
  (void)next_step(m, kShotLeft, kShotStep, kShotSteps, 2, frames, [&](std::uint16_t record) {
    m.wr8(ss, kShotTile, m.rd8(cs, static_cast<std::uint16_t>(record + 1)));
    return true;
  });
  m.wr16(ss, kShotSpeedY, computed::add<std::uint16_t>(m, m.rd16(ss, kShotSpeedY), kGravity, 0));
  m.wr16(ss, kShotX,
         computed::add<std::uint16_t>(m, m.rd16(ss, kShotX), m.rd16(ss, kShotSpeedX), 0));
  m.wr16(ss, kShotY,
         computed::add<std::uint16_t>(m, m.rd16(ss, kShotY), m.rd16(ss, kShotSpeedY), 0));
  m.set_bl(m.rd8(ss, kShotX + 1));
  m.set_bh(m.rd8(ss, kShotY + 1));
  // The VBlank counter's bit 2, 0 or 1, flips the tile every four frames.
  const int flicker = (m.rd16(ss, kVblankCounter) >> 2) & 1;
  return sprite_8x8(m,
                    static_cast<std::uint16_t>(0x2C80 + ((m.rd8(ss, kShotTile) + flicker) & 0xFF)));
}

// The main animation's pass; false when its table ends the burst (or the game restarted).
bool play_main_step(Machine& m, bool& ended) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  std::uint8_t frames = 0;
  const bool going =
      next_step(m, kMainLeft, kMainStep, kMainSteps, 4, frames, [&](std::uint16_t record) {
        const std::uint8_t frame = m.rd8(cs, static_cast<std::uint16_t>(record + 1));
        computed::compare<std::uint8_t>(m, frame, kFinished);
        if (frame == kFinished) return false;
        m.wr8(ss, kMainFrame, frame);
        m.wr8(ss, kMainOffset, m.rd8(cs, static_cast<std::uint16_t>(record + 2)));
        return true;
      });
  if (!going) {
    ended = true;
    return false;
  }
  m.set_bl(static_cast<std::uint8_t>(m.rd8(ss, kMainX) + m.rd8(ss, kMainOffset)));
  m.set_bh(m.rd8(ss, kMainY));
  if (!sprite_16x16(m, static_cast<std::uint16_t>(0x2C80 + (m.rd8(ss, kMainFrame) & 0x3F) * 4))) {
    return false;
  }
  return field_frame(m);
}

void start_burst(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kPose, kThrowingPose);
  m.wr8(ss, kFacing, kFacingUp);
  m.wr8(ss, kMainX, on_screen(m, 252, kViewX));
  m.wr8(ss, kMainY, on_screen(m, 232, kViewY));
  m.wr8(ss, kMainLeft, 1);
  m.wr8(ss, kMainStep, 0xFF);
  m.wr16(ss, kShotX, static_cast<std::uint16_t>(on_screen(m, 256, kViewX) << 8));
  m.wr16(ss, kShotY, static_cast<std::uint16_t>(on_screen(m, 236, kViewY) << 8));
  m.wr16(ss, kShotSpeedX, 0xFF80);
  m.wr16(ss, kShotSpeedY, 0xFF00);
  m.wr8(ss, kShotLeft, 1);
  m.wr8(ss, kShotStep, 0xFF);
}

}  // namespace

// The burst ends with the main table's end mark, whatever the projectile is doing; the last
// projectile sprite stays in the list for the next frame.
void animate_intro_projectile_burst_core(Machine& m) {
  menu_save(m);
  m.regs->ds = 0;
  start_burst(m);
  if (!load_graphics(m, 0x0020, 0x80, 68, 0x0000, 14)) return;
  if (!sound_effect(m, 45)) return;
  for (;;) {
    if (m.rd8(m.regs->ss, kShotLeft) != kFinished && !fly_projectile(m)) return;
    bool ended = false;
    if (!play_main_step(m, ended)) {
      if (!ended) return;
      break;
    }
  }
  menu_restore(m);
}

void animate_intro_projectile_burst(Machine& m) {
  animate_intro_projectile_burst_core(m);
  near_return_in_scene_bank(m);
}

// No field frame runs meanwhile, so no scene handler either.
void darken_intro_effect_palette_core(Machine& m) {
  m.regs->cx = 8;
  do {
    computed::push(m, m.regs->cx);
    m.regs->ax = 0;
    m.regs->cx = 4;
    if (!library(m, darken_palette_step_core)) return;
    if (!scene::wait_vblank(m) || !scene::read_keypad(m)) return;
    if (!library(m, dma_palettes_core)) return;
    if (!wait_frames(m, 8)) return;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
}

void darken_intro_effect_palette(Machine& m) {
  darken_intro_effect_palette_core(m);
  near_return_in_scene_bank(m);
}

void draw_intro_moving_effect_sprite_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->bx = m.rd16(m.regs->ss, kRestingAt);
  (void)sprite_16x16(m, kRestingTile);
}

void draw_intro_moving_effect_sprite(Machine& m) {
  draw_intro_moving_effect_sprite_core(m);
  near_return_in_scene_bank(m);
}

// The resting position stays in the scene work area's first word for the handler to draw at.
void animate_intro_horizontal_projectile_core(Machine& m) {
  if (!load_graphics(m, 0x3A74, 0x80, 20, 0x3A54, 14)) return;
  if (!sound_effect(m, 38)) return;
  m.set_bl(on_screen(m, 0x340, kViewX));
  m.set_bh(on_screen(m, 0x2F0, kViewY));
  m.regs->cx = kFallFrames;
  m.regs->dx = 0;
  do {
    computed::push(m, m.regs->bx);
    computed::push(m, m.regs->cx);
    computed::push(m, m.regs->dx);
    m.regs->ax = 0;
    if (!sprite_16x16(m, static_cast<std::uint16_t>((m.regs->dx & 0xFF0C) + 0x0C80))) return;
    if (!field_frame(m)) return;
    m.regs->dx = computed::pop(m);
    m.regs->cx = computed::pop(m);
    m.regs->bx = computed::pop(m);
    m.set_bh(computed::add<std::uint8_t>(m, m.bh(), 2, 0));
    m.regs->dx = computed::bit_and<std::uint16_t>(
        m, computed::increment<std::uint16_t>(m, m.regs->dx, false), 0x0F);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  if (!sound_effect(m, 96)) return;
  m.wr16(m.regs->ss, kRestingAt, m.regs->bx);
  m.regs->ax = 0;
  if (!sprite_16x16(m, kRestingTile)) return;
  if (!field_frame(m)) return;
  m.wr16(m.regs->ss, kPreSpriteHandler, kRestingHandler);
}

void animate_intro_horizontal_projectile(Machine& m) {
  animate_intro_horizontal_projectile_core(m);
  near_return_in_scene_bank(m);
}

void clear_intro_primary_callback_core(Machine& m) {
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  m.wr16(m.regs->ss, kPreSpriteHandler, m.regs->ax);
}

void clear_intro_primary_callback(Machine& m) {
  clear_intro_primary_callback_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
