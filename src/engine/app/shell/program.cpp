#include "app/shell/program.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/audio/audio_sink.h"
#include "app/diagnostics/debug_watch.h"
#include "app/diagnostics/frame_audit_log.h"
#include "app/diagnostics/frame_timing_log.h"
#include "app/diagnostics/live_picture_check.h"
#include "app/fixtures/shot_memory.h"
#include "app/fixtures/shot_run.h"
#include "app/game_options/game_options.h"
#include "app/game_options/input_movie.h"
#include "app/music/driver/enhanced_observer.h"
#include "app/music/enhanced_audio.h"
#include "app/music/enhanced_songs.h"
#include "app/music/gb/gb_music.h"
#include "app/overlays/title_step_hint.h"
#include "app/resources/archive_currency.h"
#include "app/resources/game_language.h"
#include "app/resources/game_resources.h"
#include "app/resources/swap_art_target.h"
#include "app/rom/rom_identity.h"
#include "app/rom/rom_loader.h"
#include "app/rom/rom_screen.h"
#include "app/rom/rom_store.h"
#include "app/shell/audio_capture.h"
#include "app/shell/audio_review.h"
#include "app/shell/command_line.h"
#include "app/shell/compositor_picture.h"
#include "app/shell/fidelity.h"
#include "app/shell/frame_loop.h"
#include "app/shell/game_frame.h"
#include "app/shell/hotkeys.h"
#include "app/shell/launch_args.h"
#include "app/shell/machine_glue.h"
#include "app/shell/native_choice.h"
#include "app/shell/observed_scene.h"
#include "app/shell/options_host.h"
#include "app/shell/pacing.h"
#include "app/shell/program_window.h"
#include "app/shell/sdl_log_route.h"
#include "app/shell/settings_start.h"
#include "app/shell/splash.h"
#include "app/shell/world_link.h"
#include "core/atomic_file.h"
#include "core/config.h"
#include "core/data_dir.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/settings.h"
#include "core/sha1.h"
#include "core/startup_timing.h"
#include "emu/wsc/wsc.h"
#include "game/data/cartridge.h"
#include "game/data/reads/save_writer.h"
#include "game/runtime/session.h"
#include "game/ui/battle_screen/enemy_hp_boxes.h"
#include "present/diagnostics/presentation_trace.h"
#include "present/game_rect.h"
#include "present/lcd_looks.h"
#include "present/ordinary_picture.h"
#include "present/presentation_renderer.h"
#include "ui/button_prompts.h"
#include "ui/input_map.h"
#include "ui/input_state.h"
#include "ui/touch_controls.h"

namespace tamrok::app {
namespace {

// Stops the session debug log when it goes out of scope: right after the settings registry
// (built after it) is gone, and on every early exit once the log may have started.
struct SessionLogStop {
  ~SessionLogStop() { debug_log::stop(); }
};

// Ends SDL when it goes out of scope, after every SDL object built after it.
struct SdlQuit {
  bool done = false;
  void now() {
    if (!done) SDL_Quit();
    done = true;
  }
  ~SdlQuit() { now(); }
};

int print_check(const LaunchCheck& check) {
  std::fputs(check.message.c_str(), stderr);
  return check.status;
}

// The setting "gameplay.language": "en" (index 0) or "ja".
bool english_wished(const Settings& settings) {
  return settings.language->current() == 0;
}

std::string base_path() {
  const char* base = SDL_GetBasePath();
  return base != nullptr ? base : "";
}

// Ends a fixture run's sound capture: the engine plays out the music it still holds back, and
// the WAV is written only when the run itself succeeded (a failed run leaves no file).
int finish_shot_audio(AudioCapture& capture, int status) {
  capture.drain();
  if (status != 0) return status;
  if (std::string error; !capture.commit(&error)) {
    debug_log::say("cannot write --shot-audio " + error);
    return 1;
  }
  std::printf("%s: %llu frames, %zu samples\n", capture.path().string().c_str(),
              static_cast<unsigned long long>(capture.frames()), capture.written());
  return 0;
}

}  // namespace

int run_program(int argc, char** argv) {
  startup::begin();
  LaunchArgs args = parse_launch_args(argc, argv);
  if (const LaunchCheck check = check_parse_errors(args)) return print_check(check);
  if (const LaunchCheck check = check_native_name(args)) return print_check(check);
  startup::set_verbose(args.verbose);
  route_sdl_log();
  const char* home = SDL_getenv("TAMROK_HOME");
  if (const std::string problem = data_home_problem(home != nullptr ? home : "");
      !problem.empty()) {
    debug_log::say(problem);
    return 1;
  }

  // The diagnostic logs are created before anything runs, so that a path that cannot be
  // written ends the run now rather than after a long start-up.
  FrameAuditLog audit_log;
  if (const char* path = SDL_getenv("TAMROK_SCENE_AUDIT"); path != nullptr && path[0] != '\0') {
    if (!audit_log.open(path)) {
      debug_log::say(std::string("cannot open scene audit log ") + path);
      return 1;
    }
  }
  if (const LaunchCheck check = check_audit_only(args, audit_log.is_open())) {
    return print_check(check);
  }
  if (const int status = check_shot_args(args); status != 0) return status;
  // The recording is written at the end of the run: a place it cannot go ends the run now.
  if (!args.shot_audio.empty()) {
    if (const std::string problem = OutputFileProblem(args.shot_audio); !problem.empty()) {
      debug_log::say("cannot write --shot-audio " + problem);
      return 1;
    }
  }
  if (const LaunchCheck check = check_live_picture_log(args)) return print_check(check);
  if (const LaunchCheck check = check_movie_files(args)) return print_check(check);
  if (const std::string problem = unreadable_command_line_mod(args); !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 1;
  }
  if (const LaunchCheck check = check_unavailable(args)) return print_check(check);
  // After the refusals, so that a refused run leaves no file behind.
  LivePictureCheck live(args.live_picture_log);
  if (live.open_failed()) {
    debug_log::print_line(stderr, args.live_picture_log + ": " + live.open_error());
    return 2;
  }
  FrameTimingLog timing_log;
  if (const std::string path = frame_timing_path(args, SDL_getenv("TAMROK_FRAME_LOG"));
      !path.empty() && !timing_log.open(path)) {
    debug_log::say("cannot open frame timing log " + path);
    return 1;
  }
  // presentation trace: opened from TAMROK_PRESENTATION_TRACE before the window, so that a path
  // that cannot be written ends the run now rather than mid-run.
  if (!presentation_diagnostics::start_trace()) return 2;

  // game-option hooks and UI screen set, the Game Boy music player.
  GameOptions options;
  GbMusic gb_music;
  const std::string base = base_path();
  const std::string gb_maps = base + "gb_maps";

  // The ROM: the command line's, else the copy stored in the data directory, else the one the
  // player picks on the ROM selection screen (interactive runs only). The screen also rebuilds
  // resource archives that an older extraction left behind.
  if (args.rom.empty() && !data_dir().empty()) args.rom = stored_rom(data_dir());
  const bool interactive = !skips_rom_screen(args);
  // The log starts before the ROM selection screen, so that what happens there (a ROM refused,
  // an archive build that fails, a window that cannot open) is in it, and before the ROM is
  // loaded, so that what goes wrong with its English text (over the cap, not a regular file,
  // empty) is in it.
  // A data folder that cannot be written (read-only media, another user's folder) is said once,
  // here; its writers then leave it alone rather than fail one after another.
  const std::string unwritable = data_dir_write_problem(data_dir());
  if (!unwritable.empty()) {
    debug_log::say(unwritable +
                   ": nothing will be kept this session (saves, settings, log, resource archives)");
  }
  start_debug_log(args);
  SessionLogStop stop_log;
  // A screen the player closed ends the program quietly; one that could not open is an error.
  std::string screen_failure;
  const auto screen_status = [&screen_failure] {
    if (screen_failure.empty()) return 0;
    debug_log::errorf("start", "the ROM selection screen cannot open: %s", screen_failure.c_str());
    return 1;
  };
  if (args.rom.empty() && interactive) {
    args.rom = run_rom_screen(data_dir(), base, gb_maps, "", &screen_failure);
    if (args.rom.empty()) return screen_status();
  } else if (!args.rom.empty() && !data_dir().empty() && unwritable.empty() && interactive &&
             archives_need_rebuild(data_dir(), args.rom, gb_maps)) {
    debug_log::info("resources: rebuilding the resource archives (the extraction changed)");
    if (run_rom_screen(data_dir(), base, gb_maps, args.rom, &screen_failure).empty()) {
      return screen_status();
    }
  }

  std::unique_ptr<emu::Wsc> machine;
  LoadedRom loaded;
  std::string rom_sha1;  // names the cartridge in recorded movies
  if (!args.rom.empty()) {
    if (const int status = load_rom(args, base, gb_maps, loaded); status != 0) return status;
    if (!args.record.empty() || !args.inputs.empty()) rom_sha1 = to_hex(sha1(loaded.rom));
    const std::uint64_t sram_size = game::cartridge_sram_size(loaded.rom);
    // The supported cartridge is taken on the intake's digest; other images on their shape.
    gb_music.load(loaded.rom, loaded.rom_sha1 == supported_rom_sha1());
    machine = std::make_unique<emu::Wsc>(std::move(loaded.rom), sram_size);
    machine->raster_hash_log = true;  // only the game's machine logs its frames
    // session: Session::of, the title-menu choice hook, UiScreens::install, BattleSpan::install
    // (the game frame subscribes Value 0 and Event 18).
    options.install(*machine);
    if (gb_music.loaded()) gb_music.attach(game::Session::of(*machine));
  }

  // tamrok: a movie that cannot be replayed or recorded ends the start here, before SDL, the
  // renderer and the resources start: nothing of the run it was asked for would happen.
  InputMovie movie;
  if (const int status = movie.open(args, machine != nullptr, rom_sha1); status != 0) {
    return status;
  }

  startup::flush();

  if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
    debug_log::criticalf("start", "SDL_Init failed: %s", SDL_GetError());
    return 1;
  }
  SdlQuit quit_sdl;

  Config config;
  Settings settings;
  settings.register_all(config, args.touch_controls);
  const std::string config_path = config_file(args);
  {
    startup::Stage stage("config load");
    load_settings(args, config_path, config, settings);
  }

  const bool natives = machine != nullptr && !args.native.empty();
  if (natives) install_natives(*machine, args.native);
  const std::string soundfont = soundfont_path(config, base, default_soundfont());
  EnhancedObserver observer;
  if (machine != nullptr) observer.attach(game::Session::of(*machine));
  // With --audio-review DIR the review runs here and ends the program.
  if (!args.audio_review_dir.empty()) {
    if (machine == nullptr) {
      debug_log::say("--audio-review requires a ROM");
      return 1;
    }
    return audio_review(*machine, gb_music, observer, soundfont, args.audio_review_dir,
                        args.audio_review);
  }

  startup::mark("SDL and game setup complete");
  set_enhanced_music_low_spec(settings.pacing->current() == kPacingLowSpec);
  // The soundfont loads on the enhanced-audio thread while start-up goes on.
  EnhancedAudio enhanced(soundfont);
  // The graphics swap: filled by the resource load below (its hook targets go onto the game's
  // session), switched on by the frame loop once it holds Game Boy art.
  game::GfxSwap gfx_swap;
  std::optional<SwapArtTarget> gb_art;
  if (machine != nullptr) gb_art.emplace(gfx_swap, *machine);
  Fidelity fidelity(static_cast<FidelityMode>(settings.graphics->current()),
                    static_cast<FidelityMode>(settings.music_mode->current()));

  // The scene observer: made before the resources fill its tags, subscribed once the natives
  // are in; it describes the scenes from the layers the machine captures.
  game::SceneObserver scene_observer;
  ObserverMaterials materials(scene_observer);
  std::optional<ObservedScene> observed;
  if (machine != nullptr) {
    scene_observer.install(*machine);
    observed.emplace(*machine, scene_observer);
    capture_layers(*machine);
  }
  // host picture: HostPicture, world-card decode, title-logo overlay, HostPicture::install.
  // motion trace, continuity and battle counters, --shot-camera, menu text and fill records.
  // resources and language: load_game_resources, then the language at start.
  std::unique_ptr<LanguageSwitch> language;
  std::vector<std::uint8_t> gb_hand_png;  // the options menu's skin takes it
  if (machine != nullptr) {
    std::string japanese_text;
    load_game_resources(*machine, args, &materials, &*gb_art, japanese_text, loaded.english_text,
                        gb_hand_png, {data_dir(), loaded.rom_sha1, gb_maps});
    language = std::make_unique<LanguageSwitch>(
        std::move(japanese_text), std::move(loaded.english_text),
        loaded.english_graphics ? &*loaded.english_graphics : nullptr, &*gb_art);
    language->start(*machine, english_wished(settings));
  }
  // battery RAM: with --sram, load_raw_save from raw_save_path of the ROM path.
  const SaveLaunch save_launch{args.sram,       args.no_save, args.inputs,
                               args.shot_store, data_dir(),   args.shot_write_saves,
                               !unwritable.empty()};
  const bool save_store =
      machine != nullptr && game::Session::find(*machine) != nullptr && args.sram.empty();
  std::string raw_save;
  if (machine != nullptr && !save_store) {
    if (sram_file_refused(save_launch, machine->sram.size())) return 1;
    raw_save = raw_save_path(args.rom, save_launch.data_dir);
    if (load_raw_save(*machine, save_launch, raw_save)) raw_save.clear();
  }

  ProgramWindow window;
  if (const int status = window.create(args, settings); status != 0) return status;
  set_window_icon(window.get());
  PresentationRenderer presenter;
  if (!presenter.init(window.get(), settings.renderer->current() == 1,
                      settings.identity_shader->current() != 0)) {
    debug_log::criticalf("start", "Presentation renderer creation failed: %s", SDL_GetError());
    return 1;
  }
  startup::mark("renderer ready");
  // world cards, high-resolution menus and title logo: textures prepared.
  // GPU passes: world-view renderer, enhanced compositors and focus pass created.

  // The touch controls exist only when --touch-controls offered their setting; without them
  // the game runs as before.
  ui::TouchControls touch;
  if (settings.touch_controls != nullptr && !settings.touch_controls->hidden && !touch.init()) {
    debug_log::errorf("input", "Touch gamepad initialization failed: %s", SDL_GetError());
  }
  ui::Input input(touch.joystick_id());
  const GameRect start_rect = [&] {
    int width = 0;
    int height = 0;
    SDL_GetRenderOutputSize(presenter.renderer(), &width, &height);
    if (args.shot_width > 0 && args.shot_height > 0) {
      width = args.shot_width;
      height = args.shot_height;
    }
    return GameRect(width, height);
  }();
  const TargetSize enhanced_pass =
      enhanced_target_size(start_rect.width, start_rect.height, settings.pacing->current() == 2);
  (void)enhanced_pass;  // sizes the enhanced passes once they exist

  PresentTargets targets;
  targets.create(presenter);

  ui::InputMap bindings = ui::InputMap::defaults();
  {
    std::vector<std::string> problems;
    bindings.load(config, &problems);
    for (const std::string& problem : problems) {
      debug_log::warnf("config", "%s: %s", config_path.c_str(), problem.c_str());
    }
  }
  bindings.swap_ab = settings.swap_ab;
  input.map = &bindings;
  // Button prompts and text tokens follow the bindings and the device used last; the sources
  // live in this scope, so the icons are taken back before they go.
  ui::install_prompt_icons({&input, &bindings, settings.pad_icons});
  struct PromptIconsOff {
    ~PromptIconsOff() { ui::install_prompt_icons({}); }
  } prompt_icons_off;

  AudioOutput audio;
  // options overlay: its ten hooks, Overlay::init and Overlay::build_skin.
  // input movie: opened above, before SDL and the renderer start.
  // save writer: SaveWriter::open.
  SaveWriter save_writer;
  save_writer.message_box = [&window](const std::string& title, const std::string& text) {
    if (!SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(),
                                  window.get())) {
      debug_log::errorf("save", "showing the message box failed: %s", SDL_GetError());
    }
  };
  // tamrok: --sram runs without the save store, so a screenshot store would be read nowhere.
  if (machine != nullptr && !save_store && !args.shot_store.empty()) {
    debug_log::say("--shot-store reads into the save store, which --sram replaces");
    return 1;
  }
  if (save_writer.open(machine.get(), save_launch, save_store, raw_save)) return 1;
  // sound-channel mask provider: installed once the game step exists (below); fast-forward look
  // prepared.
  // screenshot fixtures: --shot-overlay takes the run over once the frame loop exists (below).
  const bool shot_run = !args.shot_overlay.empty();

  bool running = true;
  // --shot-audio: a fixture run's sound requests reach the engine through the capture, which
  // keeps what the engine delivers instead of a device playing it.
  std::unique_ptr<AudioCapture> audio_capture;
  const auto submit_audio = [&enhanced, &audio_capture](EnhancedFrame frame) {
    if (audio_capture != nullptr) {
      audio_capture->submit(std::move(frame));
    } else {
      enhanced.submit(std::move(frame));
    }
  };
  GameFrame game({machine.get(), &settings, &fidelity, [&] { return input.held(bindings); },
                  submit_audio, &movie, &options.screens, &observer,
                  [&enhanced] { return enhanced.available(); }, &gb_music});
  if (machine != nullptr) game.install_mask_provider();
  game::HostPicture* compositor_letterings = nullptr;
  // The host picture: the game's compositor, after the host screens' installs. The screens the
  // host draws already are handed over; the letterings work already. After the compositor's step
  // the enemy HP boxes follow the battle.
  if (machine != nullptr) {
    game::HostPicture::Screens host_screens;
    host_screens.battle = &options.screens.battle;
    host_screens.inventory = &options.screens.inventory;
    host_screens.item_dialog = &options.screens.item_dialog;
    host_screens.party = &options.screens.party;
    host_screens.creation = &options.screens.creation;
    host_screens.bestiary = &options.screens.bestiary;
    host_screens.dialogue = &options.screens.dialogue;
    host_screens.service = &options.screens.service;
    host_screens.save = &options.screens.save;
    auto compositor = std::make_unique<CompositorPicture>(
        *machine, host_screens,
        [&fidelity] { return fidelity.graphics_level == 2; });
    CompositorPicture* host = compositor.get();
    // The title menu's hint follows the same sources as the prompt icons installed above.
    host->compositor().step_hint =
        title_step_hint_source({&input, &bindings, settings.pad_icons}, fidelity);
    compositor_letterings = &host->compositor();
    emu::Wsc* handheld = machine.get();
    game.host_step = [host, handheld, &settings, &options] {
      host->step();
      game::update_enemy_hp_boxes(
          *handheld, settings.enemy_hp != nullptr && settings.enemy_hp->current() != 0 &&
                         options.battle.active(*handheld));
    };
    game.host_text = [host] { return &host->text(); };
    game.host_fill = [host] { return &host->fill(); };
    if (observed) observed->use_host_mask(&host->mask());
    if (auto* world = dynamic_cast<WorldLink*>(game.world_model.get())) {
      world->use_host_mask(&host->mask());
    }
    game.host_picture = std::move(compositor);
  }
  // A replayed movie runs without the autosave and the game adjustments.
  game.game_options_enabled = !movie.replaying();
  game.save_writer = &save_writer;
  game.gfx_swap = &gfx_swap;
  if (shot_memory_wanted(args)) {
    game.fixture_memory = [&args](emu::Wsc& wsc, std::uint64_t frame) {
      apply_shot_memory(args, wsc, frame);
    };
  }
  game.audit_log = &audit_log;
  game.scene_watch = &scene_observer;
  if (args.shot_gb_weight >= 0) game.shot_gb_weight = args.shot_gb_weight;
  game.shot_native_ui = shot_run && args.shot_native_ui;
  game.timing_on = timing_log.is_open();
  if (language != nullptr) {
    game.language_step = [&language, &settings](emu::Wsc& wsc) {
      language->step(wsc, english_wished(settings));
    };
  }
  // The options overlay and the host actions. The overlay reaches the program only through the
  // hooks its host fills; a failed set-up is logged and leaves the options button inert.
  OptionsHost::Links options_links;
  options_links.args = &args;
  options_links.config = &config;
  options_links.settings = &settings;
  options_links.config_path = config_path;
  options_links.machine = machine.get();
  options_links.window = window.get();
  options_links.renderer = presenter.renderer();
  options_links.input = &input;
  options_links.bindings = &bindings;
  options_links.touch = &touch;
  options_links.game = &game;
  options_links.targets = &targets;
  options_links.fidelity = &fidelity;
  options_links.audio = &audio;
  options_links.cheats = machine != nullptr ? &options.cheats : nullptr;
  options_links.running = &running;
  options_links.clear_motion_continuity = [&game] {
    game.presentation.motion_history.clear_continuity();
  };
  options_links.built = setting_feature_built;
  OptionsHost options_host(std::move(options_links));
  if (machine != nullptr) options_host.init(machine->rom, gb_hand_png);
  game.frozen_by_options = [&options_host] { return options_host.opened(); };
  game.options_backdrop = [&options_host] { return options_host.refresh_options_backdrop(); };
  game.open_options = [&options_host] { options_host.open_options(); };
  Hotkeys hotkeys;

  FrameLoop loop({&args, &config, &settings, machine.get(), &fidelity, window.get(), &presenter,
                  &targets, &input, &bindings, &touch, &audio, &game, &running, &options,
                  &options_host, &hotkeys, &timing_log, &live, &enhanced, compositor_letterings},
                 SDL_GetTicksNS());
  if (observed) loop.observe_scenes(&*observed);
  // The title logo's texture is made with the other GPU objects; it is drawn only once built.
  if (!loop.title_logo().prepare(presenter.renderer())) {
    debug_log::warnf("gpu", "Title logo overlay unavailable: %s", SDL_GetError());
  }
  // The splash, shown with a machine and without --frames: the GPU passes are set up while its
  // picture stands still; its result becomes the running flag, and the buttons held at its end
  // stay ignored by the game until released. No title logo is on screen yet, so the screen
  // look is the setting's.
  if (machine != nullptr && !args.frames && !shot_run) {
    SplashScreen splash;
    splash.game_rect = [](int width, int height) { return GameRect(width, height).rect(); };
    add_screen_look(splash, settings.screen_mode->current(), presenter.renderer(),
                    targets.picture.grid);
    splash.warm_up = [&loop] { return loop.gpu_objects().setup_gpu_passes(); };
    running = run_splash(presenter.renderer(), input, bindings, splash);
    game.held_after_splash = input.held(bindings);
  }
  while (loop.gpu_objects().setup_gpu_passes()) {
  }
  // The runs that measure say what the scene descriptions cost: how many were made or reused,
  // and how many pixel passes made a scene's content (none where nothing reads it).
  const auto scene_counts = [&game, &scene_observer] {
    const FrameDescription::Counters& counters = game.presentation.counters;
    std::fprintf(stderr, "scene descriptions: %llu, reused: %llu\n",
                 static_cast<unsigned long long>(counters.describes),
                 static_cast<unsigned long long>(counters.reuses));
    std::fprintf(stderr, "scene pixel passes: %llu\n",
                 static_cast<unsigned long long>(scene_observer.pixel_passes()));
  };
  if (shot_run) {
    // The fixture run: no settings save, no audio; the save writer and a recorded movie end as
    // in a normal run so that nothing the run made is lost.
    ShotLinks shot_links{&args,      &settings, machine.get(), &fidelity,     window.get(),
                         &presenter, &game,     &loop,         &options_host, &hotkeys};
    if (audit_log.is_open()) {
      shot_links.scene_audit_row = [&game](std::uint64_t view) {
        game.write_audit(static_cast<std::int64_t>(view));
      };
    }
    if (timing_log.is_open()) {
      shot_links.timing_sample = [&loop](const ShotLinks::Timing& view) {
        loop.write_fixture_sample(
            {view.clock, view.steps, view.game_ns, view.draw_ns, view.width, view.height});
      };
    }
    // The watchdog over a soak run's pictures: host time between views (the pictures are drawn
    // off screen, so the window's visibility does not matter) and the machine's game frames.
    DebugWatch shot_watch;
    if (machine != nullptr) {
      shot_links.watchdog = [&shot_watch, &game, &machine](std::span<const std::uint32_t> picture) {
        DebugWatch::Frame frame;
        frame.time = SDL_GetTicksNS();
        frame.game_frame = machine->frame_counter;
        frame.black = DebugWatch::is_black(picture.data(), picture.size());
        frame.handoff_hold = game.host_picture != nullptr && game.host_picture->held();
        shot_watch.frame(frame);
      };
    }
    int status = 0;
    if (!args.shot_audio.empty()) {
      // The run hears the level it will play at from its first step: the soundfont has loaded
      // (or failed to) before the first request, as in play.
      enhanced.wait_initialized();
      audio_capture = std::make_unique<AudioCapture>(enhanced, args.shot_audio);
      if (!audio_capture->is_open()) {
        debug_log::say("cannot write --shot-audio " + args.shot_audio + ": " +
                       std::strerror(errno));
        status = 1;
      }
    }
    if (status == 0) status = run_shots(shot_links);
    if (audio_capture != nullptr) status = finish_shot_audio(*audio_capture, status);
    if (args.shot_timing_only) scene_counts();
    save_writer.finish(machine.get());
    movie.finish();
    options_host.release_renderer();
    loop.gpu_objects().release_gpu_objects(false);
    presenter.shutdown();
    window.destroy();
    touch.shutdown();
    quit_sdl.now();
    return status;
  }
  if (machine != nullptr) {
    // The live picture check's warm-up: game steps without sound before the first picture.
    const std::uint64_t warmup = live.is_open() ? static_cast<std::uint64_t>(args.live_warmup) : 0;
    for (std::uint64_t i = 0; i < warmup; ++i) game.run_game_frame(false);
    enhanced.wait_initialized();
    game.blank_picture();  // uploaded by the first draw
    loop.gpu_objects().warm_up_passes();
    loop.draw(SDL_GetTicksNS());
    SDL_RenderPresent(presenter.renderer());
    startup::finish();
    presenter.persist_startup_cache();
    // The world cards' art decodes in the background once the first frame is out.
    loop.world_cards().preload();
    presenter.wait_idle();
    if (running) {
      audio.open();
      enhanced.set_output_sink(
          [&audio](std::vector<std::int16_t> block) { audio.submit(block, SDL_GetTicksNS()); });
    }
    if (live.is_open()) {
      loop.start_live_clock(FrameLoop::live_start(warmup));
      loop.start_game_clock(FrameLoop::live_start(warmup));
    } else {
      loop.start_game_clock(SDL_GetTicksNS());
    }
  }
  loop.run();

  if (live.is_open()) {
    scene_counts();
    std::fprintf(stderr, "live snapshot bulk retains: %llu\n",
                 static_cast<unsigned long long>(loop.live_retains()));
  }
  if (unwritable.empty() || !args.config.empty()) save_settings(args, config, config_path);
  save_writer.finish(machine.get());  // save writer: SaveWriter::finish (before the movie's end)
  movie.finish();
  enhanced.finish();  // everything submitted is heard before the output closes
  audio.close();
  options_host.release_renderer();                // the overlay's textures and GUI backend
  loop.gpu_objects().release_gpu_objects(false);  // before the renderer they belong to
  presenter.shutdown();
  window.destroy();
  touch.shutdown();
  quit_sdl.now();
  return loop.exit_status();
}

}  // namespace tamrok::app
