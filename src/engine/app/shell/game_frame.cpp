#include "app/shell/game_frame.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/game_options/input_movie.h"
#include "app/game_options/ui_screens.h"
#include "app/music/driver/enhanced_observer.h"
#include "app/music/driver/music_mix.h"
#include "app/music/enhanced_songs.h"
#include "app/music/gb/gb_music.h"
#include "app/shell/fidelity.h"
#include "app/shell/machine_glue.h"
#include "app/shell/world_link.h"
#include "core/cpu_scope.h"
#include "core/settings.h"
#include "emu/wsc/wsc.h"
#include "game/data/reads/save_writer.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/session.h"
#include "game/scene/scene_observer.h"
#include "present/game_rect.h"
#include "present/lcd_looks.h"
#include "present/ordinary_picture.h"
#include "present/presentation_switches.h"

namespace tamrok::app {
namespace {

int value_of(const CVar* var, int fallback = 0) {
  return var != nullptr ? var->current() : fallback;
}

// What the battle screen reads of the settings and the level blend each step: the target
// plate's transparency in the Game Boy look, and the Enhanced level's share of the colour picture
// (its weight over what the Game Boy level leaves) that the colour plates take theirs from.
void battle_screen_settings(game::BattleUi& battle, const Settings* settings,
                            const Fidelity* fidelity, std::uint64_t now) {
  if (settings != nullptr) battle.set_transparency(value_of(settings->battle_transparency, 30));
  float share = 0.0f;
  if (fidelity != nullptr) {
    const auto weights = fidelity->graphics_weights(now);
    const float g = weights[0];
    share = g < 1.0f ? std::clamp(weights[2] / (1.0f - g), 0.0f, 1.0f) : 0.0f;
  }
  battle.enhanced_share = share;
}

std::uint8_t y_menu_byte(const CVar* var) {
  const int choice = value_of(var, -1);
  if (choice < 0 || choice >= static_cast<int>(Settings::kYMenuValues.size())) return 9;
  const std::uint8_t menu = Settings::kYMenuValues[static_cast<std::size_t>(choice)];
  return menu >= 1 && menu <= 9 ? menu : 9;
}

constexpr std::uint16_t kRamFieldFade = 0xD519;  // non-zero while the field fades

bool enhanced_level(const Fidelity* fidelity) {
  return fidelity != nullptr && fidelity->graphics_level == 2;
}

// A native-UI shot's host picture: the handheld's own pictures, and for everything else what
// the host picture says.
class NativeUiPicture final : public HostPicture {
 public:
  NativeUiPicture(const HostPicture& host, emu::Wsc& machine) : host_(host), own_(machine) {}
  void picture(int layer, std::vector<std::uint32_t>& out) override { own_.picture(layer, out); }
  bool held() const override { return host_.held(); }
  int owner_code() const override { return host_.owner_code(); }
  int event_nesting() const override { return host_.event_nesting(); }
  bool battle_screen_up() const override { return host_.battle_screen_up(); }
  bool host_owns() const override { return host_.host_owns(); }
  bool upper_ui_owned() const override { return host_.upper_ui_owned(); }
  bool dialogue_open() const override { return host_.dialogue_open(); }
  bool service_owns() const override { return host_.service_owns(); }
  bool service_up() const override { return host_.service_up(); }

 private:
  const HostPicture& host_;
  MachineHostPicture own_;
};

}  // namespace

std::uint8_t message_speed_byte(int setting) {
  if (setting == 11) return 10;
  if (setting > 8) return 7;
  if (setting < 1) return 0;
  return static_cast<std::uint8_t>(setting - 1);
}

void write_game_options(emu::Wsc& machine, const Settings& settings) {
  machine.ram[kRamMessageSpeed] = message_speed_byte(value_of(settings.message_speed));
  std::uint8_t options = machine.ram[kRamOptions] & 0xF0;
  options |= value_of(settings.b_button) == 1 ? 5 : 1;
  if (value_of(settings.auto_target) != 0) options |= 2;
  if (value_of(settings.meat_preview) != 0) options |= 8;
  machine.ram[kRamOptions] = options;
  const CVar* const y[] = {settings.y1, settings.y2, settings.y3, settings.y4};
  for (int i = 0; i < 4; ++i) machine.ram[kRamYMenus + i] = y_menu_byte(y[i]);
}

struct GameFrame::Subscriptions {
  std::vector<game::hooks::Subscription> handles;
  std::FILE* motion_trace = nullptr;

  ~Subscriptions() {
    if (motion_trace != nullptr) std::fclose(motion_trace);
  }
};

GameFrame::GameFrame(Links links)
    : scene_observer(std::make_unique<NullSceneObserver>()),
      host_picture(
          links.machine != nullptr
              ? std::unique_ptr<HostPicture>(std::make_unique<MachineHostPicture>(*links.machine))
              : std::make_unique<NullHostPicture>()),
      world_model(links.machine != nullptr
                      ? std::unique_ptr<WorldModel>(std::make_unique<WorldLink>(*links.machine))
                      : std::make_unique<NullWorldModel>()),
      links_(std::move(links)),
      subscriptions_(std::make_unique<Subscriptions>()) {
  if (const char* path = std::getenv("TAMROK_MOTION_TRACE"); path != nullptr && *path != '\0') {
    subscriptions_->motion_trace = std::fopen(path, "w");
    if (subscriptions_->motion_trace == nullptr) {
      SDL_Log("motion trace: cannot write %s", path);
    }
    presentation.motion_trace = subscriptions_->motion_trace;
  }
  if (links_.machine == nullptr) return;
  // A battle starting or ending, a field dialogue opening and the frame waits of a scene
  // change move the picture in one go: the next step must not glide into it.
  using game::hooks::Args;
  using game::hooks::Event;
  game::hooks::Registry& hooks = game::Session::of(*links_.machine).registry;
  subscriptions_->handles.push_back(
      hooks.subscribe(Event::battle_start, [this](game::Machine&, const Args&) {
        ++continuity_events;
        ++battle_starts;
      }));
  subscriptions_->handles.push_back(
      hooks.subscribe(Event::battle_end, [this](game::Machine&, const Args&) {
        ++continuity_events;
        ++battle_ends;
      }));
  subscriptions_->handles.push_back(
      hooks.subscribe(Event::field_dialogue, [this](game::Machine&, const Args& args) {
        if (args.a < 2) ++continuity_events;
      }));
  subscriptions_->handles.push_back(
      hooks.subscribe(Event::frame_wait, [this](game::Machine&, const Args& args) {
        if (args.a == 3 || args.a == 4) ++continuity_events;
      }));
  // A movie keeps the Esper prompt's answers with the buttons: recorded as they are given, and
  // given back in the replay without holding the game, whatever the confirmation setting says.
  if (links_.movie != nullptr) {
    game::Session& session = game::Session::of(*links_.machine);
    session.prompt_source = [this] { return links_.movie->prompt_answer(game_frame); };
    session.prompt_answered = [this](bool change) {
      links_.movie->record_answer(game_frame, change);
    };
  }
  // The party menu widens its categories by the answer (the game clamps it to 0-2); the extra
  // category it then offers is the host's: taking it asks for the options overlay.
  subscriptions_->handles.push_back(
      hooks.subscribe(game::hooks::Value::party_menu_extra_entries,
                      [](game::Machine&, int, const Args&) { return 2; }));
  subscriptions_->handles.push_back(
      hooks.subscribe(Event::party_menu_reselect, [this](game::Machine&, const Args& args) {
        if (args.a == 0) options_requested = true;
      }));
}

GameFrame::~GameFrame() {
  if (links_.movie != nullptr && links_.machine != nullptr) {
    if (game::Session* session = game::Session::find(*links_.machine); session != nullptr) {
      session->prompt_source = nullptr;
      session->prompt_answered = nullptr;
    }
  }
  if (mask_provider_) links_.machine->apu.set_effects_mask({});
}

void GameFrame::install_mask_provider() {
  if (links_.machine == nullptr) return;
  // The lazy sound unit catches up before a game write to the records the provider reads.
  emu::Wsc& machine = *links_.machine;
  const EnhancedObserver* observer = links_.observer;
  const GbMusic* gb = links_.gb_music;
  machine.apu.set_effects_mask(
      [&machine, observer, gb] {
        const std::uint8_t enhanced = observer != nullptr ? observer->wsc_music_slots(machine) : 0;
        return sfx_channels(machine, enhanced | (gb != nullptr ? gb->wsc_music_slots(machine) : 0));
      },
      {kSlotRecords});
  mask_provider_ = true;
}

MusicShares apply_music_weights(emu::Wsc& machine, const EnhancedObserver* observer,
                                const GbMusic* gb, const std::array<float, 3>& weights,
                                bool available, float music, float sfx) {
  // The Game Boy share o counts while a program is loaded; the handheld's music gives way to
  // it only while the player follows a song, so the handheld's own music still sounds under a
  // handheld song the Game Boy edition has no counterpart for.
  const float o = gb != nullptr && gb->loaded() ? weights[0] : 0.0f;
  const float kept = gb != nullptr && gb->follows_song() ? 1.0f - o : 1.0f;
  const bool song = available && observer != nullptr && observer->playing(machine);
  const bool cue = available && observer != nullptr && observer->cue_playing(machine);
  const float e = song ? weights[2] : 0.0f;
  const float l = cue ? weights[2] : 0.0f;
  const std::uint8_t enhanced_slots = observer != nullptr ? observer->wsc_music_slots(machine) : 0;
  const std::uint8_t gb_slots = gb != nullptr ? gb->wsc_music_slots(machine) : 0;
  const std::uint8_t mapped = gb != nullptr ? gb->mapped_wsc_slots(machine) : 0;
  apply_channel_gains(machine, (kept - e) * music, sfx, enhanced_slots | gb_slots, mapped, o);
  apply_cue_gain(machine, enhanced_slots, (kept - l) * music);
  MusicShares shares;
  shares.gb_music = o * music;
  shares.gb_effects = o * sfx;
  const bool arranged = observer != nullptr && enhanced_song(observer->song) != nullptr;
  shares.enhanced_music = music * (arranged ? weights[2] : e);
  shares.enhanced_cue = l * music;
  return shares;
}

// The music levels' weights split the game's music between the handheld's own sound (whose
// channel gains are set here, before the machine runs) and the enhanced music (whose gains go
// with the step's request).
GameFrame::MusicGains GameFrame::apply_music_gains() {
  emu::Wsc& machine = *links_.machine;
  const bool available = links_.enhanced_available && links_.enhanced_available();
  const int level = links_.fidelity != nullptr ? links_.fidelity->music_level : 1;
  const int mode = links_.settings != nullptr ? value_of(links_.settings->music_mode, 1) : 1;
  const bool enhanced_mode = mode == static_cast<int>(FidelityMode::kEnhanced) ||
                             mode == static_cast<int>(FidelityMode::kFree);
  const EnhancedObserver* observer = links_.observer;
  const std::uint64_t now = clock ? clock() : SDL_GetTicksNS();
  const AudioLatency::Result blend = audio_latency.frame(
      level, available, now, enhanced_mode, observer != nullptr ? observer->song_serial : 0);
  const float music = links_.settings != nullptr ? links_.settings->music_gain() : 1.0f;
  const float sfx = links_.settings != nullptr ? links_.settings->sfx_gain() : 1.0f;
  MusicGains gains;
  static_cast<MusicShares&>(gains) =
      apply_music_weights(machine, observer, links_.gb_music, blend.weights, available, music, sfx);
  gains.latency = blend.latency;
  return gains;
}

void GameFrame::submit_audio(const MusicGains& gains) {
  emu::Wsc& machine = *links_.machine;
  std::vector<std::int16_t> main;
  std::vector<std::int16_t> effects;
  take_audio(machine, main, effects);
  if (links_.gb_music != nullptr) {
    links_.gb_music->frame(machine, main, gains.gb_music, gains.gb_effects,
                           std::span<std::int16_t>(effects));
  }
  EnhancedFrame frame =
      links_.observer != nullptr ? links_.observer->frame(machine) : EnhancedFrame{};
  frame.samples = std::move(main);
  frame.effect_samples = std::move(effects);
  frame.music_gain = gains.enhanced_music;
  frame.cue_gain = gains.enhanced_cue;
  frame.speed = audio_speed;
  frame.delay_frames = gains.latency;
  frame.master_gain = links_.settings != nullptr ? links_.settings->master_gain() : 1.0f;
  if (links_.submit_audio) links_.submit_audio(std::move(frame));
}

void GameFrame::sample_motion(double fraction, bool interpolate) {
  presentation.sample_motion(fraction, interpolate, options_open(),
                             {scene_observer.get(), host_picture.get(), world_model.get()});
}

bool GameFrame::options_open() const {
  return frozen_by_options && frozen_by_options();
}

void GameFrame::describe_frame() {
  DescribeInputs in;
  in.handheld = handheld_view(*links_.machine);
  in.handheld.ram = links_.machine->ram;
  in.handheld.on_recognised_field = game::recognized_field(*links_.machine);
  const std::uint64_t now = clock ? clock() : SDL_GetTicksNS();
  in.now = now;
  if (links_.fidelity != nullptr) {
    in.level_weights = links_.fidelity->graphics_weights(now);
    in.enhanced_level = enhanced_level(links_.fidelity);
    in.level = links_.fidelity->graphics_level;
  }
  in.continuity_events = continuity_events;
  in.shot_overlay = shot_overlay;
  in.shot_gb_weight = shot_gb_weight;
  in.options_open = options_open();
  in.fresh = presentation_diagnostics::fresh();
  in.redescribe = std::getenv("TAMROK_SCENE_REDESCRIBE") != nullptr;
  HostPicture* host = host_picture.get();
  if (shot_native_ui && host != nullptr) {
    native_pictures_ = std::make_unique<NativeUiPicture>(*host, *links_.machine);
    host = native_pictures_.get();
  }
  presentation.describe_frame(in, {scene_observer.get(), host, world_model.get()});
  frame_picture = presentation.frame_picture;
  const auto* world = dynamic_cast<const WorldLink*>(world_model.get());
  if (audit_log != nullptr && world != nullptr && world->stepped) {
    audit_log->field_step = world->zoom_step();
    audit_log->world_step = world->tilt_step();
    audit_log->field_settled_zoom = world->settled_zoom();
  }
}

bool GameFrame::second_picture_shown() const {
  if (shot_gb_weight && *shot_gb_weight > 0) return true;
  if (links_.fidelity == nullptr) return true;  // no levels: as the machine starts
  if (links_.fidelity->graphics_level == static_cast<int>(FidelityMode::kGb)) return true;
  const std::uint64_t now = clock ? clock() : SDL_GetTicksNS();
  return links_.fidelity->graphics_weights(now)[0] > 0.0f;
}

void GameFrame::blank_picture() {
  presentation.frame_picture.assign(static_cast<std::size_t>(kPicturePixels), 0);
  frame_picture = presentation.frame_picture;
}

void GameFrame::run_game_frame(bool audio) {
  emu::Wsc& machine = *links_.machine;
  if (audit_log != nullptr && audit_log->is_open()) audit_log->reset_labels();
  if (options_requested) {
    options_requested = false;
    if (open_options) open_options();
  }
  // session: tell it whether esper changes need confirmation; while the machine is held and
  // the overlay is closed, hand the held buttons to Session::esper_input.
  if (game::Session* session = game::Session::find(machine); session != nullptr) {
    session->confirm_esper_change =
        links_.settings != nullptr && value_of(links_.settings->confirm_esper_changes) != 0 ? 1 : 0;
    if (machine.held && session->prompt_active == 1 && !(frozen_by_options && frozen_by_options())) {
      session->esper_input(machine, links_.held_buttons ? links_.held_buttons() : 0);
    }
  }
  // While the frame timing log is open, the step's duration and end, whichever way it ends.
  struct StepTimer {
    GameFrame& game;
    std::uint64_t start;
    ~StepTimer() {
      if (!game.timing_on) return;
      game.step_end = SDL_GetTicksNS();
      game.step_ns = game.step_end - start;
    }
  } step_timer{*this, timing_on ? SDL_GetTicksNS() : 0};
  const MusicGains gains = audio ? apply_music_gains() : MusicGains{};

  // options overlay: while it is open the machine is frozen, paused_tick keeps the sound going
  // and the picture is the options backdrop.
  if (frozen_by_options && frozen_by_options()) {
    paused_tick(machine);  // the driver keeps its tempo
    if (options_backdrop) frame_picture = options_backdrop();
  } else if (machine.held) {
    if (audio) paused_tick(machine);
    describe_frame();
  } else {
    // Buttons still held since the splash (or since the overlay closed) stay suppressed until
    // released.
    std::uint16_t held = links_.held_buttons ? links_.held_buttons() : 0;
    if (links_.movie != nullptr) held = links_.movie->held(game_frame, held);
    held_after_splash &= held;
    const std::uint16_t effective = held & static_cast<std::uint16_t>(~held_after_splash);
    if (links_.movie != nullptr) links_.movie->record(game_frame, effective);
    // The Game Boy intro captions see every step's buttons, to show a page whole on a press.
    const bool gb_level = links_.fidelity != nullptr && links_.fidelity->graphics_level == 0;
    machine.keys =
        gfx_swap != nullptr ? gfx_swap->intro.keys(machine, effective, gb_level) : effective;
    // language: apply a pending language change unless translated dialogue is in progress.
    if (language_step) language_step(machine);
    if (game_options_enabled && links_.settings != nullptr) {
      write_game_options(machine, *links_.settings);
    }
    if (fixture_memory) fixture_memory(machine, game_frame);
    // The creation and name-entry keys steer the game through host pages, and the dialogue box
    // holds the game for its paging, only where the player sees those screens; at the other
    // levels the game's own screens take the keys as they are and page by themselves.
    if (links_.screens != nullptr) {
      const bool enhanced = enhanced_level(links_.fidelity);
      links_.screens->creation.steering = enhanced;
      links_.screens->dialogue.box_shown = enhanced;
    }
    // tamrok: the second picture is drawn with the frame only while a level shown or blended
    // toward needs it; otherwise it is drawn when a host asks (`refresh_second`), which saves
    // half the display's time at the other levels.
    set_second_picture_lines(machine, second_picture_shown());
    {
      CpuScope scope("run_game_frame", machine.frame_counter);
      const bool was_enabled = machine.audio_enabled;
      machine.audio_enabled = audio;
      machine.run_frame();
      machine.audio_enabled = was_enabled;
    }
    if (machine.held) {
      describe_frame();
      write_audit(-1);
      return;
    }
    if (links_.screens != nullptr) {
      battle_screen_settings(links_.screens->battle, links_.settings, links_.fidelity,
                             clock ? clock() : SDL_GetTicksNS());
      links_.screens->frame(machine);
    }
    if (save_writer != nullptr) save_writer->frame(&machine, 9);  // save writer: SaveWriter::frame
    ++game_frame;
    ++game_frames_per_second;
    // The graphics swap follows the game whenever it is on, whatever level is shown: the
    // second picture has to be current when a level blend brings it in.
    if (gfx_swap != nullptr && gfx_swap->enabled) gfx_swap->frame(machine);
    // host picture: HostPicture::frame; enemy HP boxes.
    if (host_step) host_step();
    describe_frame();
    const int screen = links_.settings != nullptr ? value_of(links_.settings->screen_mode) : 0;
    if (screen == kScreenLcd && !enhanced_level(links_.fidelity)) {
      lcd_picture = frame_picture;
      fstn_color(lcd_picture, kFstnAmount);
      fstn_persist(persistence, lcd_picture);
    } else {
      persistence.clear();
    }
  }
  write_audit(-1);

  if (audio) submit_audio(gains);
}

FrameAuditSample GameFrame::audit_sample(std::int64_t fixture_view) const {
  FrameAuditSample s;
  s.fixture_view = fixture_view;
  s.movie_frame = game_frame;
  s.generation = presentation.describe_key.session;
  const PresentationScene& scene = presentation.current_scene;
  s.scene = scene.kind;
  s.map = scene.map;
  s.mode7 = presentation.world_amount;
  s.perspective = scene.perspective;
  // The host screens report through the host picture; the machine's own stands in until they
  // land and owns nothing.
  const int owner = host_picture != nullptr ? host_picture->owner_code() : 0;
  s.dialogue = host_picture != nullptr && host_picture->dialogue_open() ? 1 : 0;
  s.battle_ui = host_picture != nullptr && host_picture->battle_screen_up();
  s.full_ui = owner > 1 && owner != 5;
  s.windows_over_scene = s.dialogue;
  s.picture_owner = owner;
  s.holding = host_picture != nullptr && host_picture->held();
  s.effects = presentation.enhanced_eligible;
  if (audit_log != nullptr) {
    s.field_step = audit_log->field_step;
    s.world_step = audit_log->world_step;
    s.field_settled_zoom = audit_log->field_settled_zoom;
  }
  s.graphics = links_.fidelity != nullptr ? links_.fidelity->graphics_level : 1;
  s.battle_starts = battle_starts;
  s.battle_ends = battle_ends;
  s.previous_scene = scene.previous_kind;
  s.field_cleared = scene.ui_owned;  // a passage's content is not filled in
  s.transition = scene.transition;
  s.effect_weight = presentation.enhanced_share;
  if (links_.machine != nullptr) {
    s.battle_entry_wipe = presented_battle_entry_wipe(*links_.machine);
    s.descriptor_matches = game::recognized_field(*links_.machine);
    s.field_published = scene_watch != nullptr && scene_watch->field_published(*links_.machine);
    s.field_fade = links_.machine->ram[kRamFieldFade] != 0;
  }
  return s;
}

void GameFrame::write_audit(std::int64_t fixture_view) {
  if (audit_log == nullptr || !audit_log->is_open() || links_.machine == nullptr) return;
  audit_log->write(*links_.machine, audit_sample(fixture_view), presentation.game_picture);
}

}  // namespace tamrok::app
