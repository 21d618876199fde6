// The options overlay's lifecycle and its pages, built once from the settings categories, the
// two binding pages and the System page.

#include "ui/options/overlay.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

#include "core/config.h"
#include "core/settings.h"
#include "ui/button_prompts.h"

namespace tamrok::ui {
namespace {

int effective(const CVar* cvar, int fallback) {
  return cvar != nullptr ? cvar->current() : fallback;
}

// Dereferences `cvar`, so callers test for null first. The row keeps the pointer, so the setting
// must outlive the page.
Overlay::Row setting_row(CVar* cvar) {
  Overlay::Row row;
  row.kind = Overlay::setting;
  row.cvar = cvar;
  row.label = cvar->label;
  return row;
}

// `run` is called long after the page is built, so whatever it captures must still exist then.
Overlay::Row action_row(std::string label, std::string help, bool confirm,
                        std::function<void()> run) {
  Overlay::Row row;
  row.kind = Overlay::action;
  row.label = std::move(label);
  row.help = std::move(help);
  row.confirm = confirm;
  row.run = std::move(run);
  return row;
}

// The label may be empty: binding_page uses that for its column titles and for the row above the
// reset action.
Overlay::Row header_row(std::string label) {
  Overlay::Row row;
  row.kind = Overlay::header;
  row.label = std::move(label);
  return row;
}

}  // namespace

Overlay::~Overlay() {
  shutdown();
}

// Keeps the addresses of `config` and `settings`, so both must outlive the overlay. Without a
// renderer it returns false before building any pages, but the ImGui context exists from here on
// and is freed by shutdown.
bool Overlay::init(SDL_Renderer* renderer, Config& config, Settings& settings, Hooks hooks) {
  renderer_ = renderer;
  config_ = &config;
  settings_ = &settings;
  hooks_ = std::move(hooks);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Null file names stop ImGui from writing its ini and log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(kCanvasWidth, kCanvasHeight);
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.BackendPlatformName = "tamrok";
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  const bool backend = renderer != nullptr && ImGui_ImplSDLRenderer3_Init(renderer);
  // Gives the current context back to whoever had one. When there was none, the overlay's own
  // stays current.
  if (previous != nullptr && previous != context_) ImGui::SetCurrentContext(previous);
  if (!backend) {
    // A null `renderer_` means the ImGui backend is not running; release_renderer relies on this
    // to avoid shutting down one that never started.
    renderer_ = nullptr;
    return false;
  }
  build_pages();
  return true;
}

bool Overlay::build_skin(std::span<const std::uint8_t> rom,
                         std::span<const std::uint8_t> hand_png) {
  // Cleared before the renderer test, so it is empty even when no skin gets built.
  previous_signature_.clear();
  if (renderer_ == nullptr) return false;
  return skin_.build(renderer_, rom, hand_png);
}

void Overlay::release_renderer() {
  previous_signature_.clear();
  skin_.release();
  // The backend is shut down only if it was started, which makes a second call harmless. The
  // context and pages stay, ready for restore_renderer.
  if (context_ != nullptr && renderer_ != nullptr) {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDLRenderer3_Shutdown();
  }
  renderer_ = nullptr;
}

// Starts the backend again in the existing context. The skin freed by release_renderer is not
// rebuilt here; that takes a build_skin call.
void Overlay::restore_renderer(SDL_Renderer* renderer) {
  if (context_ == nullptr) return;
  ImGui::SetCurrentContext(context_);
  renderer_ = renderer;
  // On failure the overlay is left as release_renderer leaves it, with no renderer.
  if (!ImGui_ImplSDLRenderer3_Init(renderer)) renderer_ = nullptr;
}

void Overlay::shutdown() {
  // Must come before DestroyContext, because the backend keeps its data in that context. Clearing
  // `context_` afterwards lets the destructor call shutdown again without effect.
  release_renderer();
  if (context_ != nullptr) {
    ImGui::SetCurrentContext(context_);
    ImGui::DestroyContext(context_);
    context_ = nullptr;
  }
}

// Gameplay and Video list their settings by hand to fix the order and grouping; any other category
// takes its visible variables in the order `config_` holds them. Needs `config_` and `settings_`
// to be set.
Overlay::Page Overlay::category_page(const std::string& category) {
  Page page;
  page.name = category;
  if (category == "Video") {
    page.help = "Graphics options";
  } else if (category == "Audio") {
    page.help = "Audio options";
  } else if (category == "Cheats") {
    page.help = "Cheat options";
  } else if (category == "Debug") {
    page.help = "DEBUG OPTIONS";
  } else {
    page.help = category + " options";
  }
  Settings& s = *settings_;
  if (category == "Gameplay") {
    // A setting that is absent (null) is skipped and leaves no empty row.
    for (CVar* cvar : {s.skip_intro, s.message_speed, s.battle_speed, s.fast_forward,
                       s.fast_forward_vfx, s.b_button, s.auto_target, s.enemy_hp, s.meat_preview,
                       s.confirm_esper_changes, s.y1, s.y2, s.y3, s.y4}) {
      if (cvar != nullptr) page.rows.push_back(setting_row(cvar));
    }
  } else if (category == "Video") {
    for (CVar* cvar : {s.graphics, s.fullscreen, s.borderless, s.pacing, s.screen_mode}) {
      if (cvar != nullptr) page.rows.push_back(setting_row(cvar));
    }
    // Without the graphics setting nothing can enable the Enhanced rows, so they stand as
    // ordinary rows instead.
    const bool gap = s.graphics != nullptr;
    if (gap) page.rows.push_back(header_row("Enhanced"));
    for (CVar* cvar :
         {s.mode7, s.field_zoom, s.depth_of_field, s.battle_lighting, s.bloom, s.lights, s.water}) {
      if (cvar == nullptr) continue;
      page.rows.push_back(setting_row(cvar));
      // Ties the row to the graphics level through enabled(). Left false when there is no graphics
      // setting, since enabled() would then refuse the row for good.
      page.rows.back().needs_enhanced = gap;
    }
  } else {
    // Taken by reference because the row stores the address; a loop copy would leave it dangling.
    for (CVar& cvar : config_->vars) {
      if (cvar.category == category && !cvar.hidden) page.rows.push_back(setting_row(&cvar));
    }
  }
  return page;
}

// Builds one row per button in kOrder, which sets only the display order: each row carries the
// button's own index, so reordering the list moves rows without changing what they edit.
Overlay::Page Overlay::binding_page(bool pad) {
  static constexpr WscButton kOrder[] = {
      WscButton::a,           WscButton::b,           WscButton::x1,
      WscButton::x2,          WscButton::x3,          WscButton::x4,
      WscButton::y1,          WscButton::y2,          WscButton::y3,
      WscButton::y4,          WscButton::start,       WscButton::options,
      WscButton::encounters,  WscButton::minimap,     WscButton::fidelity_down,
      WscButton::fidelity_up, WscButton::fast_forward};
  Page page;
  page.name = pad ? "Gamepad" : "Keyboard";
  page.help =
      pad ? "Menu: {A} accept, {B} back; {Options}: Options" : "Map WSC buttons to keyboard keys";
  Row titles = header_row("");
  titles.column_titles = true;
  titles.pad = pad;
  page.rows.push_back(titles);
  for (const WscButton button : kOrder) {
    Row row;
    row.kind = binding;
    row.button = index_of(button);
    row.pad = pad;
    row.label = wsc_button_label(button);
    page.rows.push_back(row);
  }
  page.rows.push_back(header_row(""));
  page.rows.push_back(action_row("Reset Bindings",
                                 pad ? "Reset controller bindings to its default"
                                     : "Reset key bindings to its default mapping",
                                 true, [this, pad] {
                                   // Hooks are tested when the row is run, not when the page is
                                   // built.
                                   if (hooks_.bindings == nullptr) return;
                                   hooks_.bindings->reset(pad);
                                   // The button that confirmed the reset may mean something else
                                   // in the default table, so held gamepad inputs are ignored
                                   // until released. Storing comes after the reset, so the
                                   // restored table is what gets stored.
                                   if (pad && hooks_.input != nullptr)
                                     hooks_.input->suppress_gamepad_until_release();
                                   store_bindings();
                                 }));
  return page;
}

// Page order is Video and Audio, Keyboard, Gamepad, the remaining categories, System, then Debug.
// Rows hold pointers to settings and callbacks hold `this`, so both must stay in place while the
// pages are in use.
void Overlay::build_pages() {
  pages_.clear();
  const std::vector<std::string> categories = config_->categories();
  for (const std::string& category : categories) {
    if (category == "Video" || category == "Audio") pages_.push_back(category_page(category));
  }
  pages_.push_back(binding_page(false));
  Page gamepad = binding_page(true);
  std::vector<Row> top;
  for (CVar* cvar : {settings_->touch_controls, settings_->swap_ab, settings_->pad_icons}) {
    if (cvar != nullptr && !cvar->hidden) top.push_back(setting_row(cvar));
  }
  // Placed before the column titles, so these settings stand above the binding table.
  gamepad.rows.insert(gamepad.rows.begin(), top.begin(), top.end());
  pages_.push_back(std::move(gamepad));
  for (const std::string& category : categories) {
    // Video and Audio were added above and Debug is added last. Gamepad and System have pages
    // built by hand, so a generic page would show them twice.
    if (category == "Gamepad" || category == "System" || category == "Video" ||
        category == "Audio" || category == "Debug") {
      continue;
    }
    pages_.push_back(category_page(category));
    // The hook is tested while building, so without it the row does not exist. pages_.back() below
    // is the Cheats page just added.
    if (category == "Cheats" && hooks_.warp_to_floor) {
      Row teleport;
      teleport.kind = action;
      teleport.label = "Teleport";
      teleport.help = "Go to a floor you've already visited ({A})";
      teleport.count = hooks_.floor_count;
      teleport.unit = "F";
      teleport.choose = [this](int floor) {
        hooks_.warp_to_floor(floor);
        close_by_itself();
      };
      pages_.back().rows.push_back(std::move(teleport));
    }
  }
  Page system;
  system.name = "System";
  system.help = "System options";
  if (settings_->language != nullptr) system.rows.push_back(setting_row(settings_->language));
  system.rows.push_back(action_row("Reset to Default Settings",
                                   "Reset every setting back to its default", true, [this] {
                                     // Every setting is reset before the first notification, so a
                                     // callback that reads other settings does not meet old
                                     // values.
                                     config_->reset_to_defaults();
                                     if (hooks_.input != nullptr) {
                                       hooks_.input->suppress_gamepad_until_release();
                                     }
                                     if (!hooks_.setting_changed) return;
                                     for (CVar& cvar : config_->vars) hooks_.setting_changed(cvar);
                                   }));
  system.rows.push_back(
      action_row("Reset Game", "Reset the game; unsaved progress is lost", true, [this] {
        if (hooks_.reset_game) hooks_.reset_game();
        // The overlay closes even when no reset hook is set.
        close_by_itself();
      }));
  // "Quit Game" writes through the save store, so its help says so rather than naming the
  // battery RAM.
  system.rows.push_back(action_row("Quit Game", "Write the saves and quit the game", true, [this] {
    if (hooks_.quit) hooks_.quit();
  }));
  pages_.push_back(std::move(system));
  for (const std::string& category : categories) {
    if (category == "Debug") pages_.push_back(category_page(category));
  }
}

bool Overlay::gb_style() const {
  if (hooks_.gb_look) return hooks_.gb_look();
  // The fallback of -1 keeps a missing graphics setting from being taken for level 0. The gb_look
  // hook, when set, decides alone.
  return settings_ != nullptr && effective(settings_->graphics, -1) == 0;
}

int Overlay::pad_icons() const {
  const int setting = settings_ != nullptr ? effective(settings_->pad_icons, 0) : 0;
  return resolve_pad_icons(setting, pad_type());
}

SDL_GamepadType Overlay::pad_type() const {
  return hooks_.input != nullptr ? hooks_.input->gamepad_type() : SDL_GAMEPAD_TYPE_UNKNOWN;
}

// Rows that need Enhanced are enabled at graphics levels 2 and 3 only. The level is read on each
// call, so changing the setting takes effect without rebuilding the pages.
bool Overlay::enabled(const Row& row) const {
  if (!row.needs_enhanced) return true;
  if (settings_ == nullptr || settings_->graphics == nullptr) return false;
  const int level = settings_->graphics->current();
  return level == 2 || level == 3;
}

// Disabled rows stay on the page and in model(); they only cannot be selected.
bool Overlay::selectable(const Row& row) const {
  return row.kind != header && enabled(row);
}

// Builds a fresh snapshot: `enabled` is worked out now and goes stale when the graphics level
// changes, while `cvar` still points at the live setting. The last field tells whether the row has
// a count function, as Teleport does when floor_count is set.
std::vector<Overlay::PageInfo> Overlay::model() const {
  std::vector<PageInfo> pages;
  for (const Page& page : pages_) {
    PageInfo info{page.name, page.help, {}};
    for (const Row& row : page.rows) {
      info.rows.push_back({row.kind, row.label, row.cvar, row.button, row.pad, enabled(row),
                           row.confirm, static_cast<bool>(row.count)});
    }
    pages.push_back(std::move(info));
  }
  return pages;
}

// Returns the cursor, capture and confirmation state by value, so changing the result does not
// move the overlay.
Overlay::View Overlay::view() const {
  View v;
  v.page = page_;
  v.row = row_;
  v.column = column_;
  v.scroll = scroll_;
  v.in_rows = in_rows_;
  v.capturing = capturing_;
  v.pending_row = pending_row_;
  v.pending_value = pending_value_;
  v.confirm_row = confirm_row_;
  return v;
}

}  // namespace tamrok::ui
