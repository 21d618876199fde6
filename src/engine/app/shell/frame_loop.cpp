#include "app/shell/frame_loop.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "app/audio/audio_sink.h"
#include "app/diagnostics/frame_timing_log.h"
#include "app/diagnostics/live_picture_check.h"
#include "app/diagnostics/presented_picture.h"
#include "app/game_options/game_options.h"
#include "app/music/enhanced_audio.h"
#include "app/music/enhanced_songs.h"
#include "app/shell/fidelity.h"
#include "app/shell/game_frame.h"
#include "app/shell/hotkeys.h"
#include "app/shell/launch_args.h"
#include "app/shell/machine_glue.h"
#include "app/shell/observed_scene.h"
#include "app/shell/options_host.h"
#include "app/shell/present_readback.h"
#include "app/shell/replay_host.h"
#include "app/shell/program_window.h"
#include "app/shell/settings_start.h"
#include "app/shell/world_link.h"
#include "core/config.h"
#include "core/debug_log.h"
#include "core/settings.h"
#include "core/startup_timing.h"
#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/scene/world/mode7_gating.h"
#include "game/scene/world/mode7_world.h"
#include "game/ui/compositor/host_picture.h"
#include "present/diagnostics/gpu_pass_timer.h"
#include "present/diagnostics/gpu_timings.h"
#include "present/enhanced/fast_forward_mask.h"
#include "present/frame_drawing.h"
#include "present/game_rect.h"
#include "present/ordinary_picture.h"
#include "present/presentation_renderer.h"
#include "present/presentation_switches.h"
#include "present/sdl_draw_device.h"
#include "ui/touch_controls.h"

namespace tamrok::app {
namespace {

constexpr std::uint64_t kFpsIntervalNs = 500'000'000;
constexpr std::uint16_t kRamFieldMap = 0xD0DC;

int value_of(const CVar* var, int fallback) {
  return var != nullptr ? var->current() : fallback;
}

void merge(ui::MenuActions& into, const ui::MenuActions& from) {
  into.up |= from.up;
  into.down |= from.down;
  into.left |= from.left;
  into.right |= from.right;
  into.confirm |= from.confirm;
  into.back |= from.back;
  into.prev_page |= from.prev_page;
  into.next_page |= from.next_page;
  into.clear |= from.clear;
  into.options |= from.options;
}

// The world view's camera fits the game rectangle of an output of width x height.
void fit_world_rect(game::WorldViewInputs& in, int width, int height) {
  const GameRect rect(width, height);
  in.rect_width = static_cast<int>(std::lround(rect.width));
  in.rect_height = static_cast<int>(std::lround(rect.height));
}

}  // namespace

FrameLoop::FrameLoop(LoopLinks links, std::uint64_t now)
    : l_(links),
      enhanced_(enhanced_links()),
      world_(enhanced_, l_.settings,
             [this]() -> SDL_Texture* {
               return l_.targets != nullptr ? l_.targets->picture.native : nullptr;
             }),
      recovery_(recovery_links()),
      clock_(now),
      last_present_(now),
      last_fps_time_(now),
      readback_path_(present_readback_path()) {
  program_passes_.options = l_.options_host;
  // Each step of the world view reads the settings and the renderer as they are then.
  if (WorldLink* link = world_link(); link != nullptr) {
    link->follow = [this](WorldLink& l) { world_settings(l); };
  }
}

FrameLoop::~FrameLoop() {
  dropouts_.finish();
  if (WorldLink* link = world_link(); link != nullptr) link->follow = nullptr;
  if (observed_ != nullptr) {
    observed_->lights_read = nullptr;
    observed_->content_read = nullptr;
  }
}

EnhancedLinks FrameLoop::enhanced_links() {
  EnhancedLinks e;
  e.settings = l_.settings;
  e.ordinary = [this]() -> SDL_Texture* {
    return l_.targets != nullptr ? l_.targets->picture.native : nullptr;
  };
  e.frame = [this]() -> std::uint64_t {
    // A fixture may fix the frame the effects animate at.
    if (const int fixed = effect_frame(); fixed >= 0) return static_cast<std::uint64_t>(fixed);
    return l_.machine != nullptr ? l_.machine->frame_counter : 0;
  };
  return e;
}

void FrameLoop::use_scene_source(ScriptedSceneSource* source) {
  EnhancedSceneSource* const shown = source != nullptr ? static_cast<EnhancedSceneSource*>(source)
                                                       : observed_;
  enhanced_.set_source(shown);
  if (l_.game == nullptr) return;
  if (source != nullptr) {
    l_.game->scene_observer = std::make_unique<SceneObserverLink>(*source);
  } else if (observed_ != nullptr) {
    l_.game->scene_observer = std::make_unique<SceneObserverLink>(*observed_);
  } else {
    l_.game->scene_observer = std::make_unique<NullSceneObserver>();
  }
}

void FrameLoop::observe_scenes(ObservedScene* observed) {
  observed_ = observed;
  // The world reads the tags the resource load gives the observer.
  if (WorldLink* link = world_link(); link != nullptr && observed != nullptr) {
    link->shared_lights = &observed->observer().light_tags;
    link->shared_landmarks = &observed->observer().landmark_tags;
  }
  // The scene's lights and water are drawn only by the Enhanced scene's compositor, which
  // exists only on the GPU renderer, and written out by a fixture's masks.
  if (observed != nullptr) {
    observed->lights_read = [this] {
      return enhanced_.scene_graphics().ready() ||
             (l_.args != nullptr && !l_.args->shot_mask.empty());
    };
    // The content is drawn only through the Enhanced scene's compositor: the Enhanced level and
    // any blend toward or away from it, the world view (its palette fade) and the fast-forward
    // look (its clean cells). A fixture's masks read it whatever the level.
    observed->content_read = [this] {
      if (l_.args != nullptr && !l_.args->shot_mask.empty()) return true;
      if (!enhanced_.scene_graphics().ready()) return false;
      if (l_.fidelity == nullptr || l_.fidelity->graphics_level == 2) return true;
      const std::uint64_t now =
          l_.game != nullptr && l_.game->clock ? l_.game->clock() : SDL_GetTicksNS();
      return l_.fidelity->graphics_weights(now)[2] > 0.0f ||
             (l_.game != nullptr && l_.game->presentation.world_amount > 0.0f) ||
             enhanced_.fast_forward_level() > 0.0f;
    };
  }
  use_scene_source(nullptr);
}

RecoveryLinks FrameLoop::recovery_links() {
  RecoveryLinks r;
  r.window = l_.window;
  r.presenter = l_.presenter;
  r.passes = passes_;
  r.has_machine = l_.machine != nullptr;
  r.force_legacy = l_.settings != nullptr && value_of(l_.settings->renderer, 0) == 1;
  r.identity_shader = l_.settings != nullptr && value_of(l_.settings->identity_shader, 1) != 0;
  r.release_touch = [this] {
    // Touch art lives in the render device.
    if (l_.touch != nullptr) l_.touch->release_renderer();
    // So does the options overlay: its skin, canvas and GUI backend.
    if (l_.options_host != nullptr) l_.options_host->release_renderer();
  };
  r.release_targets = [this] { l_.targets->release(); };
  r.refresh_options_backdrop = [this] {
    if (l_.options_host != nullptr && l_.options_host->overlay_open()) {
      l_.options_host->refresh_options_backdrop();
    }
  };
  r.create_targets = [this] {
    if (!l_.targets->create(*l_.presenter)) return false;
    if (l_.options_host != nullptr) l_.options_host->restore_renderer(l_.presenter->renderer());
    return true;
  };
  r.reupload = [this]() -> std::size_t {
    if (l_.machine == nullptr) return 0;
    int width = 0;
    int height = 0;
    SDL_GetRenderOutputSize(l_.presenter->renderer(), &width, &height);
    const PictureLook look = picture_look(SDL_GetTicksNS());
    follow_world(width, height, look, SDL_GetTicksNS());
    upload(width, height, look);
    FrameUpload& frame_upload = l_.targets->picture.upload;
    frame_upload.upload_native_picture(l_.game->presentation, upload_inputs(width, height, look));
    return frame_upload.previous.size();
  };
  r.caches = [this] {
    const FrameUpload& frame_upload = l_.targets->picture.upload;
    return UploadedCaches{frame_upload.flat_ready, frame_upload.world_drawn};
  };
  r.world_target = [this]() -> TargetSize {
    FrameUpload& frame_upload = l_.targets->picture.upload;
    if (frame_upload.world_target.width > 0) return frame_upload.world_target;
    // Before the first frame: the size the output asks for now, which the first upload then
    // finds the world renderer already at.
    int width = 0;
    int height = 0;
    SDL_GetRenderOutputSize(l_.presenter->renderer(), &width, &height);
    const GameRect rect(width, height);
    const bool lospec = value_of(l_.settings->pacing, kPacingSmooth) == kPacingLowSpec;
    frame_upload.world_target =
        world_target_size(static_cast<int>(rect.width), static_cast<int>(rect.height), lospec);
    return frame_upload.world_target;
  };
  return r;
}

void FrameLoop::run() {
  while (iteration()) {
  }
}

void FrameLoop::handle_event(const SDL_Event& event) {
  if (!recovery_.handle_render_event(event)) {
    debug_log::criticalf("gpu", "Renderer recovery failed: %s", SDL_GetError());
    *l_.running = false;
    return;
  }
  l_.input->handle_event(event);
  switch (event.type) {
    case SDL_EVENT_WILL_ENTER_BACKGROUND:
    case SDL_EVENT_DID_ENTER_BACKGROUND:
    case SDL_EVENT_WINDOW_MINIMIZED:
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      focused = false;  // the touch controls hide until the window has the focus again
      if (l_.touch != nullptr) l_.touch->show(false, false);
      break;
    case SDL_EVENT_DID_ENTER_FOREGROUND:
    case SDL_EVENT_WINDOW_RESTORED:
    case SDL_EVENT_WINDOW_FOCUS_GAINED:
      focused = true;
      break;
    default:
      break;
  }
  if (l_.touch != nullptr) {
    int width = 0;
    int height = 0;
    SDL_GetRenderOutputSize(l_.presenter->renderer(), &width, &height);
    layout_touch_controls(width, height);
    if (l_.touch->event(event, l_.window, l_.args->touch_controls)) return;
  }
  if (event.type == SDL_EVENT_QUIT) *l_.running = false;
  if (event.type == SDL_EVENT_WINDOW_RESIZED) {
    const SDL_WindowFlags flags = SDL_GetWindowFlags(l_.window);
    // A maximized or fullscreen size is not the size the player chose for the window.
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0) {
      follow_window_resize(*l_.config, *l_.settings, event.window.data1, event.window.data2);
    }
  }
  if (l_.options_host != nullptr) l_.options_host->event(event);  // the mouse, while open
  if (event.type == SDL_EVENT_KEY_DOWN && !event.key.repeat &&
      (event.key.key == SDLK_RETURN || event.key.key == SDLK_KP_ENTER) &&
      (event.key.mod & SDL_KMOD_ALT) != 0 && l_.settings->fullscreen != nullptr) {
    CVar& fullscreen = *l_.settings->fullscreen;
    l_.config->set(fullscreen, fullscreen.current() != 0 ? 0 : 1);
    SDL_SetWindowFullscreen(l_.window, fullscreen.current() != 0);
  }
}

void FrameLoop::layout_touch_controls(int width, int height) {
  ui::TouchControls& touch = *l_.touch;
  const bool visible =
      l_.machine != nullptr && focused &&
      ui::touch_controls_wanted(l_.settings->touch_controls, l_.input->real_controller_connected());
  // The options overlay keeps Input::menu_open up to date while it is open.
  touch.show(visible, l_.input->menu_open);
  touch.layout(l_.window, l_.presenter->renderer(), static_cast<float>(width),
               static_cast<float>(height), GameRect(width, height).width);
}

PacingInputs FrameLoop::pacing_inputs(int speed) const {
  PacingInputs in;
  in.pacing = value_of(l_.settings->pacing, kPacingSmooth);
  in.enhanced = l_.fidelity->graphics_level == 2;
  in.speed = speed;
  int vsync = 0;
  in.display.vsync = SDL_GetRenderVSync(l_.presenter->renderer(), &vsync) && vsync != 0;
  const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(l_.window));
  in.display.has_mode = mode != nullptr;
  in.display.refresh_hz = mode != nullptr ? mode->refresh_rate : 0;
  in.live_check = live_check();
  in.live_hz = l_.args->shot_display_hz;
  return in;
}

bool FrameLoop::live_check() const {
  return l_.live != nullptr && l_.live->is_open();
}

std::uint64_t FrameLoop::live_start(std::uint64_t warmup_frames) {
  return 1'000'000'000 + warmup_frames * kStepNs;
}

void FrameLoop::advance_live_clock() {
  const int hz = l_.args->shot_display_hz > 0 ? l_.args->shot_display_hz : 60;
  live_clock_ += 1'000'000'000 / static_cast<std::uint64_t>(hz);
}

bool FrameLoop::drain_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle_event(event);
  return *l_.running;
}

void FrameLoop::follow_level_settings(std::uint64_t now) {
  l_.fidelity->settings(static_cast<FidelityMode>(value_of(l_.settings->graphics, 1)),
                        static_cast<FidelityMode>(value_of(l_.settings->music_mode, 1)), now);
}

void FrameLoop::prepare_game_steps() {
  if (l_.options != nullptr && l_.machine != nullptr) {
    const bool on = l_.game == nullptr || l_.game->game_options_enabled;
    l_.options->refresh(*l_.machine, *l_.settings, on);
  }
  // The graphics swap runs whenever it holds Game Boy art, so the second picture lives through
  // a blend between the Game Boy and handheld levels.
  if (l_.game != nullptr && l_.game->gfx_swap != nullptr && l_.machine != nullptr &&
      l_.game->gfx_swap->holds_art()) {
    l_.game->gfx_swap->set_enabled(*l_.machine, true);
  }
}

bool FrameLoop::iteration() {
  if (!drain_events()) return false;

  // The live picture check sees only its simulated clock, so that its runs repeat exactly.
  const bool live = live_check();
  const std::uint64_t now = live ? live_clock_ : SDL_GetTicksNS();
  // An options tap is an options press: it also cancels a binding capture.
  if (l_.touch != nullptr && l_.touch->take_options_tap()) l_.input->press_options();
  ui::MenuActions actions = l_.input->take_menu_actions(static_cast<double>(now) / 1e9);
  merge(actions, pending_);
  pending_ = {};

  // hotkeys: encounters and minimap keys, scheduled level steps, Mode Down and Mode Up.
  follow_level_settings(now);
  // The level button cycles the levels only while the options overlay is closed; a tap made
  // with it open is dropped.
  if (l_.touch != nullptr && l_.touch->take_mode_tap() && !l_.input->menu_open) {
    l_.fidelity->cycle(now);
    clear_motion_continuity();
  }
  if (l_.hotkeys != nullptr) {
    const bool open = l_.options_host != nullptr && l_.options_host->overlay_open();
    HotkeyInputs keys = read_hotkeys(*l_.input, *l_.bindings, open, l_.machine, now);
    // The minimap key reads the screen as the last drawn frame showed it: the world's bytes
    // come from the drawing, the rest as the hotkeys read them now.
    keys.screen_state = [this, read = keys.screen_state] {
      constexpr std::uint64_t kDrawnBytes = 0xFFFFFF | (std::uint64_t{0xFFFF} << 32);
      const std::uint64_t now_word = read ? read() : 0;
      return (world_.minimap_inputs.screen_state & kDrawnBytes) | (now_word & ~kDrawnBytes);
    };
    if (l_.hotkeys->run(keys, *l_.config, *l_.settings, *l_.fidelity) != 0) {
      clear_motion_continuity();
    }
  }
  prepare_game_steps();

  // The options button opens the options overlay; without a machine, or while the overlay
  // has no font (its skin is not built yet), it ends the program.
  if (l_.options_host != nullptr) {
    l_.options_host->options_button(actions.options);
    l_.options_host->queue_actions(actions);  // the overlay's frame takes them when presented
  } else if (actions.options) {
    if (l_.touch != nullptr) l_.touch->show(false, false);
    *l_.running = false;
  }

  const int pacing = value_of(l_.settings->pacing, kPacingSmooth);
  if (pacing != kPacingLowSpec) pacing_.reset_cadence();
  set_enhanced_music_low_spec(pacing == kPacingLowSpec);

  Speed speed;
  int rounds = 0;
  int idle_rounds = 0;  // clock rounds of a frame without a machine
  bool clock_reset = false;
  PacingInputs in;
  std::uint64_t target = now;
  // The interpolation rule compares against the clock as it was before any backlog was dropped.
  const std::uint64_t backlog_limit = clock_.clock() + kBacklogNs;
  if (l_.machine != nullptr) {
    SpeedInputs s;
    s.overlay_open = l_.options_host != nullptr && l_.options_host->overlay_open();
    s.fast_forward_held = l_.input->button_held(*l_.bindings, ui::WscButton::fast_forward);
    s.fast_forward = value_of(l_.settings->fast_forward, 2);
    s.battle = l_.options != nullptr && l_.options->battle.active(*l_.machine);
    s.battle_speed = value_of(l_.settings->battle_speed, 0);
    speed = game_speed(s);
    in = pacing_inputs(speed.steps);
    target = pacing_.target(in, now);
    if (clock_.drop_backlog(target)) {
      clock_reset = true;
      pacing_.invalidate_deadline();
      clear_motion_continuity();
    }
    enhanced_.set_fast_forward(speed.fast_forward, now);
    l_.game->audio_speed = speed.fast_forward ? speed.steps : 1;
    rounds = clock_.run_rounds(
        target, speed, live, [this, live] { return live ? live_clock_ : SDL_GetTicksNS(); },
        [this](bool audio) { l_.game->run_game_frame(audio); });
  } else {
    in = pacing_inputs(1);
    target = pacing_.target(in, now);
    // Without a machine no step runs, but the game clock still advances by its steps: a clock
    // that stood still would leave "exact" pacing waiting for a step forever, spinning without
    // ever presenting.
    clock_.drop_backlog(target);
    idle_rounds = clock_.run_rounds(
        target, speed, false, [now] { return now; }, [](bool) {});
  }

  const std::uint64_t after = live ? live_clock_ : SDL_GetTicksNS();
  game_ns_ = live ? 0 : after - now;
  const PresentDecision decision =
      pacing_.decide(in, rounds + idle_rounds > 0, after, clock_.clock());
  if (!decision.present) {
    // Menu presses of frames not presented wait only while the options overlay is open.
    if (live) {
      advance_live_clock();
    } else {
      SDL_DelayPrecise(decision.sleep_ns);
    }
    return true;
  }
  if (l_.machine != nullptr) {
    l_.game->sample_motion(Pacing::fraction(target, clock_.clock()),
                           pacing_.interpolates(in, target, backlog_limit));
  }
  present(after, rounds, speed.steps, clock_reset);
  if (live) advance_live_clock();
  return true;
}

void FrameLoop::clear_motion_continuity() {
  if (l_.game != nullptr) l_.game->presentation.motion_history.clear_continuity();
}

PictureLook FrameLoop::picture_look(std::uint64_t now) const {
  PictureLook look;
  // The title logo turns the screen look off at the Enhanced level once it exists.
  look.screen_mode = value_of(l_.settings->screen_mode, kScreenOff);
  look.enhanced_level = l_.fidelity->graphics_level == 2;
  look.lcd_strength = 1.0f - 0.5f * l_.fidelity->graphics_weights(now)[2];
  return look;
}

void FrameLoop::draw(std::uint64_t now) {
  int width = 0;
  int height = 0;
  // The current target's size: the window's, or a fixture's off-screen target.
  SDL_GetCurrentRenderOutputSize(l_.presenter->renderer(), &width, &height);
  const PictureLook look = picture_look(now);
  // The overlay's frame, and the live game again once it closed, before the upload takes it.
  if (l_.options_host != nullptr) l_.options_host->present_frame(width, height, now);
  follow_world(width, height, look, now);
  if (l_.machine != nullptr) {
    const std::uint64_t start = SDL_GetTicksNS();
    upload(width, height, look);
    upload_ns_ = SDL_GetTicksNS() - start;
  }
  const Fidelity::Weights weights = l_.fidelity->graphics_weights(now);
  if (l_.machine != nullptr) follow_minimap(weights[2]);
  DrawInputs in;
  in.width = width;
  in.height = height;
  in.fullscreen = (SDL_GetWindowFlags(l_.window) & SDL_WINDOW_FULLSCREEN) != 0;
  in.has_machine = l_.machine != nullptr;
  in.screen_mode = look.screen_mode;
  in.enhanced_level = look.enhanced_level;
  in.enhanced_weight = weights[2];
  in.lospec = value_of(l_.settings->pacing, kPacingSmooth) == kPacingLowSpec;
  const char* driver = SDL_GetCurrentVideoDriver();
  in.android = driver != nullptr && SDL_strcmp(driver, "android") == 0;
  in.cpu_only = presentation_diagnostics::cpu_only();
  in.fast_forward_active =
      l_.machine != nullptr && l_.input->button_held(*l_.bindings, ui::WscButton::fast_forward);
  if (l_.machine != nullptr) {
    in.wipe_presented = presented_battle_entry_wipe(*l_.machine);
    in.generation = handheld_view(*l_.machine).session_generation;
    in.ram_map = l_.machine->ram[kRamFieldMap];
    in.host_held = l_.game->host_picture != nullptr && l_.game->host_picture->held();
  }
  if (l_.game != nullptr && l_.game->world_model != nullptr) {
    WorldModel& world = *l_.game->world_model;
    // The field zoom fits its whole scale to the game rectangle of this output size.
    if (auto* link = dynamic_cast<WorldLink*>(&world); link != nullptr) {
      fit_world_rect(link->inputs, width, height);
    }
    const std::array<float, 3> flat = world.flat_camera();
    in.camera = {flat[0], flat[1], flat[2]};
    in.crystal_door = l_.machine != nullptr && world.crystal_door();
  }
  FrameUpload& frame_upload = l_.targets->picture.upload;
  static FrameDescription no_frame;
  FrameDescription& frame = l_.game != nullptr ? l_.game->presentation : no_frame;
  SdlDrawDevice device(*l_.presenter, l_.targets->picture, l_.targets->backdrop,
                       [this, width, height, look, &frame_upload] {
                         if (l_.machine == nullptr || !frame_upload.pending) return;
                         frame_upload.upload_native_picture(l_.game->presentation,
                                                            upload_inputs(width, height, look));
                       });
  // The menus redraw over the pictures of this frame, from the records the host picture's
  // toolkit drawing left.
  hd_passes_.sources.game_picture = &frame.game_picture;
  hd_passes_.sources.frame_picture = &frame.frame_picture;
  hd_passes_.sources.text =
      l_.game != nullptr && l_.game->host_text ? l_.game->host_text() : nullptr;
  hd_passes_.sources.fill =
      l_.game != nullptr && l_.game->host_fill ? l_.game->host_fill() : nullptr;
  device.set_zoom(&l_.targets->zoom);
  if (l_.machine != nullptr) device.set_wipe(&l_.targets->wipe, wipe_layers(*l_.machine));
  ShellFrameHost host;
  if (l_.touch != nullptr) {
    host.layout = [this](int w, int h) { layout_touch_controls(w, h); };
    // Last, over everything the frame holds.
    host.render = [this] { l_.touch->render(l_.presenter->renderer()); };
  }
  // The battle-entry replay points the world camera at the snapshot's field; the live camera
  // and projection come back with the live state's upload.
  game::WorldReplayCamera kept;
  WorldLink* link = world_link();
  host.possible = [this](int map) {
    return replay_world_possible(map, value_of(l_.settings->mode7, 1));
  };
  host.holds = [link](int map) { return link != nullptr && link->view.world->map == map; };
  host.camera = [this, link, &kept, width, height](int map) {
    if (link == nullptr) return;
    game::WorldView& view = link->view;
    const std::array<float, 3>& shot = link->inputs.shot_camera;
    game::Mode7Camera camera{shot[0], shot[1], 1, shot[2], 0, 1, 1, 0, 0};
    if (!is_world_map(map)) {
      const GameRect rect(width, height);
      camera = game::field_zoom_camera(
          link->inputs.field_zoom, 1, static_cast<int>(std::lround(rect.width)),
          static_cast<int>(std::lround(rect.height)), view.world->motion, false);
    }
    kept.point(view, camera, l_.machine->frame_counter);
  };
  host.reupload = [this, width, height, look, link, &kept](bool enhanced) {
    if (l_.machine == nullptr) return;
    if (!enhanced && link != nullptr) kept.restore(link->view);
    PictureLook forced = look;
    forced.enhanced_level = forced.enhanced_level || enhanced;
    upload(width, height, forced);
  };
  in.options_canvas_live = l_.options_host != nullptr && l_.options_host->canvas_live();
  observe_letterings(now, weights);
  NoticeInputs& notices = program_passes_.notice_inputs;
  notices.now = now;
  notices.encounters_until = l_.hotkeys != nullptr ? l_.hotkeys->encounters_notice_until : 0;
  notices.encounters_off = l_.settings->encounters != nullptr &&
                           l_.settings->encounters->current() == Hotkeys::kEncountersOff;
  notices.fast_forward = in.fast_forward_active;
  notices.enhanced_weight = weights[2];
  notices.gb_style = l_.options_host != nullptr && l_.options_host->overlay.gb_style();
  // The fast-forward look keeps the cells under the notice boxes clean.
  const GameRect game_rect(width, height);
  std::vector<SceneRegion> notice_cells;
  for (const NoticeBox& box : lay_out_notices(notices, game_rect.rect(), game_rect.scale).boxes) {
    notice_cells.push_back(notice_cells_under(box.box, game_rect.rect(), game_rect.scale));
  }
  enhanced_.set_fast_forward_frame(frame.gb_weight, std::move(notice_cells));
  const LevelMix levels{l_.fidelity->graphics_level, weights};
  // The live picture check reports what keeping the snapshot costs.
  draw_frame(in, levels, {frame, frame_upload, device, *passes_, host}, replay_,
             recovery_.snapshot_replayed, !l_.args->live_picture_log.empty());
}

int FrameLoop::effect_frame() const {
  if (effect_frame_ >= 0) return effect_frame_;
  return l_.args != nullptr ? l_.args->shot_effect_frame : -1;
}

WorldLink* FrameLoop::world_link() const {
  return l_.game != nullptr ? dynamic_cast<WorldLink*>(l_.game->world_model.get()) : nullptr;
}

void FrameLoop::follow_world(int width, int height, const PictureLook& look, std::uint64_t now) {
  WorldLink* link = world_link();
  if (link == nullptr) {
    world_.set_view({});
    return;
  }
  game::WorldViewInputs& in = link->inputs;
  world_settings(*link);
  fit_world_rect(in, width, height);
  world_.set_view([link] {
    WorldFrameView view;
    view.world = link->view.world.get();
    view.camera = link->view.camera;
    view.lights = &link->view.projected->lights;
    return view;
  });
  WorldUploadInputs& upload = world_.upload_inputs;
  upload.rect_width = in.rect_width;
  upload.rect_height = in.rect_height;
  upload.ips = look.screen_mode == kScreenIps;
  upload.sub_pixel = l_.game->presentation.sub_pixel;
  upload.frame = in.effect_frame;
  MinimapInputs& minimap = world_.minimap_inputs;
  minimap.shown = value_of(l_.settings->minimap, 1) != 0;
  minimap.large = value_of(l_.settings->minimap_size, 0) == 1;
  minimap.still_shot = !l_.args->shot_overlay.empty() && l_.args->shot_run == 0;
  minimap.now = now;
  minimap.map = link->map();
  minimap.offset = link->view.world->motion;
  minimap.flat_zoom = link->view.camera.flat_zoom;
}

void FrameLoop::world_settings(WorldLink& link) const {
  game::WorldViewInputs& in = link.inputs;
  // The camera fits the game rectangle of the output the step's picture will be drawn at, from
  // the first step on: a still view has no later step to correct it.
  int width = fixture_output_.width;
  int height = fixture_output_.height;
  if ((width < 1 || height < 1) && l_.presenter != nullptr) {
    SDL_GetCurrentRenderOutputSize(l_.presenter->renderer(), &width, &height);
  }
  if (width >= 1 && height >= 1) fit_world_rect(in, width, height);
  // The world view shows only while its renderer and the compositor's instances exist.
  in.world_ready = recovery_.world_ready;
  in.mode7_on = value_of(l_.settings->mode7, 1) != 0;
  const LaunchArgs& args = *l_.args;
  in.field_zoom = args.shot_camera_given
                      ? args.shot_camera[3]
                      : static_cast<float>(value_of(l_.settings->field_zoom, 125)) / 100.0f;
  in.shot_camera = {args.shot_camera[0], args.shot_camera[1], args.shot_camera[2]};
  in.npc_sprites = !args.shot_native_npcs;
  const bool overlay = !args.shot_overlay.empty();
  in.flat_shot = overlay && args.shot_mode7_flat;
  in.still_shot =
      overlay && !args.shot_mode7_steps && !args.shot_fidelity_steps && args.shot_run == 0;
  link.effect_frame_fixed = effect_frame() >= 0;
  in.effect_frame = link.effect_frame_fixed ? static_cast<std::uint64_t>(effect_frame())
                    : l_.machine != nullptr ? l_.machine->frame_counter
                                            : 0;
}

void FrameLoop::follow_minimap(float enhanced_weight) {
  WorldLink* link = world_link();
  MinimapInputs& minimap = world_.minimap_inputs;
  const FrameDescription& frame = l_.game->presentation;
  const bool world_drawn = l_.targets->picture.upload.world_drawn;
  minimap.world_drawn = world_drawn;
  minimap.world_amount = frame.world_amount;
  minimap.enhanced_weight = enhanced_weight;
  const HostPicture* host = l_.game->host_picture.get();
  const bool overlay = l_.options_host != nullptr && l_.options_host->overlay_open();
  const bool covered = overlay || (host != nullptr && host->host_owns());
  const bool fast_forward = l_.input->button_held(*l_.bindings, ui::WscButton::fast_forward);
  std::uint64_t word = screen_state(l_.machine, covered, fast_forward);
  using namespace screen_byte;
  word = screen_byte_set(
      word, kWorldMap,
      link != nullptr && is_world_map(link->map()) && frame.current_scene.map == link->map());
  word =
      screen_byte_set(word, kPerspective,
                      frame.current_scene.kind == kSceneField && frame.current_scene.perspective);
  word = screen_byte_set(word, kWorldCamera,
                         world_drawn && frame.world_amount > 0 && minimap.flat_zoom == 0);
  word = screen_byte_set(word, kDialogue, host != nullptr && host->dialogue_open());
  word = screen_byte_set(word, kBattleWindow, host != nullptr && host->battle_screen_up());
  minimap.screen_state = word;
}

void FrameLoop::observe_letterings(std::uint64_t now, const std::array<float, 3>& weights) {
  ProgramFramePasses::LetteringInputs& in = program_passes_.lettering_inputs;
  in.machine = l_.machine;
  in.world_card = l_.compositor != nullptr ? &l_.compositor->world_card : nullptr;
  in.weights = {weights[0], weights[1], weights[2]};
  // The title logo builds once the title settled; fixture runs want it in their first frame.
  const bool title = l_.machine != nullptr && l_.compositor != nullptr &&
                     l_.compositor->title_menu.active(*l_.machine);
  static const std::vector<std::uint32_t> kNoPicture;
  program_passes_.title_logo.observe(
      title, title ? l_.machine->framebuffer_rgb(emu::kColorPlain, false, false, false) : kNoPicture,
      now, !l_.args->shot_overlay.empty());
}

UploadInputs FrameLoop::upload_inputs(int width, int height, const PictureLook& look) const {
  const GameRect rect(width, height);
  UploadInputs in;
  in.renderer = l_.presenter->renderer();
  in.native_texture = l_.targets->picture.native;
  in.rect_width = static_cast<int>(rect.width);
  in.rect_height = static_cast<int>(rect.height);
  in.lospec = value_of(l_.settings->pacing, kPacingSmooth) == kPacingLowSpec;
  in.frame = l_.machine->frame_counter;
  // battle glow: the targeted enemy group once the host battle screen reports it.
  // Below the Enhanced level the "lcd" look shows the game step's persisted picture.
  if (look.screen_mode == kScreenLcd && !look.enhanced_level)
    in.lcd_picture = &l_.game->persistence;
  return in;
}

void FrameLoop::upload(int width, int height, const PictureLook& look) {
  GameFrame& game = *l_.game;
  if (game.presentation.frame_picture.empty()) game.describe_frame();
  l_.targets->picture.upload.upload_frame(game.presentation, upload_inputs(width, height, look),
                                          world_.compositors());
}

void FrameLoop::record_live_picture(std::uint64_t work_ns, std::uint64_t work_cpu_ns) {
  LivePictureCheck::Row row;
  row.view = frame_count_;
  row.draw_ns = draw_ns_;
  row.work_ns = work_ns;
  row.work_cpu_ns = work_cpu_ns;
  row.retained = replay_.refreshed;
  row.retain_ns = replay_.refresh_ns;
  row.retain_cpu_ns = replay_.refresh_cpu_ns;
  if (replay_.refreshed) ++live_retains_;
  if (l_.machine != nullptr) {
    row.frame = l_.machine->frame_counter;
    row.map = l_.machine->ram[kRamFieldMap];
    row.wipe = presented_battle_entry_wipe(*l_.machine);
  }
  if (l_.game != nullptr) row.scene = l_.game->presentation.current_scene.kind;
  // A failed read-back ends the run through the normal shutdown, so that the save, the movie
  // and the sound are finished as after any other quit.
  if (!l_.live->record(l_.presenter->renderer(), row)) {
    exit_status_ = 2;
    *l_.running = false;
  }
}

bool FrameLoop::timing_log_open() const {
  return l_.timing_log != nullptr && l_.timing_log->is_open();
}

void FrameLoop::present(std::uint64_t now, int rounds, int speed, bool clock_reset) {
  // The GPU's time for this frame arrives a few frames later, under the sample's number.
  if (timing_log_open()) {
    gpu_timings().start_frame(l_.presenter->renderer(), timing_sampler_.next_present_id());
  }
  upload_ns_ = 0;
  const std::uint64_t draw_cpu = live_check() ? LivePictureCheck::cpu_now() : 0;
  const std::uint64_t draw_start = SDL_GetTicksNS();
  draw(now);
  const std::uint64_t draw_end = SDL_GetTicksNS();
  draw_ns_ = draw_end - draw_start - std::min(upload_ns_, draw_end - draw_start);
  if (live_check()) {
    record_live_picture(draw_end - draw_start, LivePictureCheck::cpu_now() - draw_cpu);
  }
  check_presented_picture();
  bookkeeping(now);
  // Read back before presenting: after SDL_RenderPresent the back buffer's content is undefined.
  if (!readback_path_.empty()) {
    const std::span<const std::uint32_t> game =
        l_.game != nullptr ? std::span<const std::uint32_t>(l_.game->frame_picture)
                           : std::span<const std::uint32_t>();
    write_present_readback(l_.presenter->renderer(), game, readback_path_);
  }
  const std::uint64_t present_start = SDL_GetTicksNS();
  SDL_RenderPresent(l_.presenter->renderer());
  present_ns_ = SDL_GetTicksNS() - present_start;
  // The one poll of the GPU timings per presented frame; results nobody took age out.
  if (GpuPassTimer::enabled() || timing_log_open()) {
    gpu_timings().poll_frame(l_.presenter->renderer());
  }
  startup::finish();
  l_.presenter->persist_startup_cache();
  program_passes_.world_cards.preload();
  write_timing_sample(now, rounds, speed, clock_reset);
  if (const auto change = pacing_.presented(now - last_present_, now)) {
    SDL_Log("Smooth: %s", *change);
  }

  ++presented_count_;
  if (now - last_fps_time_ >= kFpsIntervalNs) {
    const double seconds = static_cast<double>(now - last_fps_time_) / 1e9;
    const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(l_.window));
    char text[96];
    SDL_snprintf(text, sizeof text, "GAME %.1f FPS  SHOWN %.1f/S  DISPLAY %.0f HZ",
                 l_.game != nullptr ? l_.game->game_frames_per_second / seconds : 0.0,
                 presented_count_ / seconds, mode != nullptr ? mode->refresh_rate : 0.0);
    fps_text_ = text;
    presented_count_ = 0;
    if (l_.game != nullptr) l_.game->game_frames_per_second = 0;
    last_fps_time_ = now;
  }
  ++frame_count_;
  if (l_.args->frames && static_cast<std::uint64_t>(frame_count_) >= *l_.args->frames) {
    *l_.running = false;
  }
  last_present_ = now;
}

void FrameLoop::bookkeeping(std::uint64_t now) {
  if (l_.machine == nullptr || !debug_log::active()) return;
  if (presented_count_ % 64 == 0) {
    char context[128];
    // host picture: the name of the screen that owns the picture; the field until it exists.
    SDL_snprintf(context, sizeof context, "map %d, %s, %s%s", l_.machine->ram[kRamFieldMap],
                 level_name(l_.fidelity->graphics_level), "field", "");
    debug_log::set_context(context);
    dropout_check(now);
  }
  const SDL_WindowFlags hidden = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_OCCLUDED;
  const std::vector<std::uint32_t>& picture = l_.game->frame_picture;
  DebugWatch::Frame frame;
  frame.time = now;
  frame.game_frame = l_.machine->frame_counter;
  frame.visible = (SDL_GetWindowFlags(l_.window) & hidden) == 0;
  frame.black = DebugWatch::is_black(picture.data(), picture.size());
  // The host picture holding its frame is the screen handoff's hold.
  frame.handoff_hold = l_.game->host_picture != nullptr && l_.game->host_picture->held();
  watch_.frame(frame);
}

bool FrameLoop::world_drawn() const {
  return l_.targets != nullptr && l_.targets->picture.upload.world_drawn;
}

bool FrameLoop::enhanced_drawn() const {
  return l_.targets != nullptr && l_.targets->picture.upload.flat_ready;
}

void FrameLoop::start_fixture_timing() {
  if (!timing_log_open()) return;
  gpu_timings().start_frame(l_.presenter->renderer(), timing_sampler_.next_present_id());
  upload_ns_ = 0;
}

void FrameLoop::check_presented_picture() {
  // The motion measurement over this read-back follows the world view, which is not drawn yet:
  // until then only the hash and its cost are taken.
  if (!l_.args->frame_picture_log || l_.machine == nullptr) return;
  presented_ = read_presented_picture(l_.presenter->renderer());
}

void FrameLoop::write_fixture_sample(const FixtureTiming& view) {
  if (!timing_log_open()) return;
  check_presented_picture();
  // No present: the read-back before this waited for the GPU, so its time may be known now.
  gpu_timings().poll_frame(l_.presenter->renderer());
  game_ns_ = view.game_ns;
  draw_ns_ = view.draw_ns - std::min(upload_ns_, view.draw_ns);
  present_ns_ = 0;
  // The view's steps count as one catch-up round at normal speed.
  TimingFrame f = timing_frame(view.clock, view.steps > 0 ? 1 : 0, 1, false);
  f.fixture_time = view.clock;
  f.width = view.width;
  f.height = view.height;
  write_timing_frame(f);
}

void FrameLoop::write_timing_sample(std::uint64_t now, int rounds, int speed, bool clock_reset) {
  if (!timing_log_open()) return;
  write_timing_frame(timing_frame(now, rounds, speed, clock_reset));
}

TimingFrame FrameLoop::timing_frame(std::uint64_t now, int rounds, int speed, bool clock_reset) {
  TimingFrame f;
  f.now = SDL_GetTicksNS();
  f.game_ns = game_ns_;
  f.upload_ns = upload_ns_;
  f.draw_ns = draw_ns_;
  if (WorldLink* link = world_link(); link != nullptr) {
    f.m7_update_ns = std::exchange(link->view.update_ns, 0);
    f.m7_project_ns = std::exchange(link->view.project_ns, 0);
  }
  f.m7_draw_ns = std::exchange(world_.draw_ns, 0);
  f.m7_effects_ns = std::exchange(world_.upload_ns, 0);
  f.focus_ns = std::exchange(world_.focus_ns, 0);
  f.present_ns = present_ns_;
  f.rounds = rounds;
  f.speed = speed;
  f.clock_reset = clock_reset;
  f.accelerated =
      l_.machine != nullptr && l_.input->button_held(*l_.bindings, ui::WscButton::fast_forward);
  SDL_GetRenderOutputSize(l_.presenter->renderer(), &f.width, &f.height);
  const int display_hz = l_.args->shot_display_hz;
  const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(l_.window));
  f.refresh_hz = display_hz > 0 ? static_cast<float>(display_hz)
                                : (mode != nullptr ? mode->refresh_rate : 0.0f);
  SDL_GetRenderVSync(l_.presenter->renderer(), &f.vsync);
  f.pacing = value_of(l_.settings->pacing, kPacingSmooth);
  f.screen = picture_look(now).screen_mode;
  f.graphics = l_.fidelity->graphics_level;
  f.paused = l_.options_host != nullptr && l_.options_host->overlay_open();
  FrameUpload& frame_upload = l_.targets->picture.upload;
  f.world_drawn = frame_upload.world_drawn;
  f.upload = frame_upload.statistics;
  f.audio = l_.audio->stats();
  if (l_.enhanced != nullptr) {
    f.synth_ms = l_.enhanced->cost_ms();
    f.synth_dropped = l_.enhanced->dropped();
  }
  if (l_.machine != nullptr && l_.game != nullptr) {
    f.has_handheld = true;
    f.game_frame = l_.machine->frame_counter;
    f.generation = handheld_view(*l_.machine).session_generation;
    f.ram_map = l_.machine->ram[kRamFieldMap];
    f.presentation = &l_.game->presentation;
    f.last_step_ns = l_.game->step_ns;
    f.last_step_end = l_.game->step_end;
    if (l_.game->host_picture != nullptr) {
      f.owner_code = l_.game->host_picture->owner_code();
      f.host_held = l_.game->host_picture->held();
    }
  }
  if (const auto gpu = gpu_timings().take_frame()) {
    f.gpu_present_id = gpu->present_id;
    f.gpu_ms = gpu->ms;
  }
  f.pixel_probe = l_.args->frame_picture_log;
  f.picture_hash = presented_.hash;
  f.picture_readback_ns = presented_.readback_ns;
  return f;
}

void FrameLoop::write_timing_frame(const TimingFrame& f) {
  FrameUpload& frame_upload = l_.targets->picture.upload;
  l_.timing_log->write(timing_sampler_.sample(f));
  // The per-frame accumulators start over for the next frame.
  frame_upload.statistics = {};
}

void FrameLoop::dropout_check(std::uint64_t now) {
  const AudioStats stats = l_.audio->stats();
  dropouts_.check(l_.machine->frame_counter, stats.underruns,
                  static_cast<std::size_t>(stats.target * 1000 / kOutputRate), now);
}

}  // namespace tamrok::app
