#pragma once

// The options overlay: the menu the player opens over the game. It owns its own Dear ImGui
// context drawn through the SDL_Renderer backend, edits the settings registry and the bindings,
// and reaches the rest of the program only through `Hooks`. Every text it holds is English and
// is translated only when measured or drawn (overlay_texts.cpp); the look is the skin's.
//
// Files: overlay.cpp (lifecycle, pages), overlay_navigation.cpp (menu actions, editing, capture,
// mouse), overlay_texts.cpp (translation and help placeholders), overlay_draw.cpp (the draw
// list), overlay_render.cpp (the signature skip and the backend draw).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/input_state.h"
#include "ui/skin.h"

struct ImDrawList;
struct ImGuiContext;
struct SDL_Renderer;
union SDL_Event;

namespace tamrok {
struct Config;
struct CVar;
struct Settings;
}  // namespace tamrok

namespace tamrok::ui {

class Overlay {
 public:
  static constexpr int kVisibleRows = 13;
  static constexpr double kCaptureSeconds = 5.0;
  static constexpr double kNoticeSeconds = 2.5;
  static constexpr float kCanvasWidth = 384;
  static constexpr float kCanvasHeight = 224;
  static constexpr float kGuiWidth = 400;  // 16 more on the left for the page-list hand
  static constexpr float kShift = 16;

  enum RowKind : int { setting = 0, action = 1, header = 3, binding = 4 };

  struct Hooks {
    std::function<void(CVar&)> setting_changed;
    std::function<void()> reset_game;
    std::function<void()> quit;
    std::function<void()> closed;
    Input* input = nullptr;
    InputMap* bindings = nullptr;
    std::function<int()> floor_count;
    std::function<int()> current_floor;
    std::function<void(int)> warp_to_floor;  // the Teleport row exists only with this set
    std::function<bool()> gb_look;
    std::function<bool()> enhanced_look;
    std::function<std::string(std::string_view id, std::string_view text)> text;
    // tamrok: a setting whose feature the program does not have yet shows "Not built" and
    // refuses every edit; empty means every feature is built.
    std::function<bool(const CVar&)> built;
  };

  struct Row {
    int kind = setting;
    CVar* cvar = nullptr;
    std::string label;
    std::string help;
    int button = -1;
    bool pad = false;
    bool needs_enhanced = false;
    bool column_titles = false;
    std::function<void()> run;
    bool confirm = false;
    std::function<int()> count;
    std::function<void(int)> choose;
    std::string unit;
    int pick = 0;
  };

  struct Page {
    std::string name;
    std::string help;
    std::vector<Row> rows;
  };

  struct RowInfo {
    int kind = setting;
    std::string label;
    CVar* cvar = nullptr;
    int button = -1;
    bool pad = false;
    bool enabled = true;
    bool confirm = false;
    bool has_count = false;
  };
  struct PageInfo {
    std::string name;
    std::string help;
    std::vector<RowInfo> rows;
  };
  struct View {
    int page = 0;
    int row = 0;
    int column = 0;
    int scroll = 0;
    int visible_rows = kVisibleRows;
    bool in_rows = false;
    bool capturing = false;
    int pending_row = -1;
    int pending_value = 0;
    int confirm_row = -1;
  };

  Overlay() = default;
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // --- lifecycle and pages (overlay.cpp)
  bool init(SDL_Renderer* renderer, Config& config, Settings& settings, Hooks hooks);
  bool build_skin(std::span<const std::uint8_t> rom, std::span<const std::uint8_t> hand_png);
  void release_renderer();
  void restore_renderer(SDL_Renderer* renderer);
  void shutdown();
  void build_pages();
  bool ready() const { return context_ != nullptr && !pages_.empty(); }
  bool skin_built() const { return skin_.built(); }
  // The skin the host's notices are lettered with, outside the overlay too.
  const Skin& skin() const { return skin_; }

  bool gb_style() const;
  int pad_icons() const;
  SDL_GamepadType pad_type() const;
  bool enabled(const Row& row) const;
  bool selectable(const Row& row) const;
  static float label_x(const Row& row) { return row.needs_enhanced ? 140.0f : 120.0f; }
  bool built(const CVar& cvar) const { return !hooks_.built || hooks_.built(cvar); }
  std::vector<PageInfo> model() const;
  View view() const;
  bool is_open() const { return open_; }
  const std::string& notice() const { return notice_; }
  std::uint64_t render_count() const { return render_count_; }

  // --- navigation and editing (overlay_navigation.cpp)
  void set_open(bool open);
  void frame(const MenuActions& actions, float seconds);
  bool show(const std::string& name, int row);
  void set_page(int index);
  void move_row(int step);
  void clamp_scroll();
  void change(Row& row, int index, int step);
  void activate(Row& row, int index);
  void commit(CVar& setting, int value);
  int pick_of(const Row& row) const;
  void start_capture();
  void poll_capture();
  void store_bindings();
  void mouse_event(const SDL_Event& event, float x, float y);

  // --- texts (overlay_texts.cpp)
  std::string localize(std::string_view english) const;
  float text_width(std::string_view english, float scale) const;
  void draw_text(ImDrawList* list, float x, float y, std::string_view english, std::uint32_t colour,
                 float scale) const;
  std::string expand_help(std::string text) const;
  static std::vector<std::string> fixed_help();
  static std::string capture_help(int button, bool pad);
  static std::string swapped_help(int button);
  static std::string binding_help(int button);

  // --- drawing and rendering (overlay_draw.cpp, overlay_render.cpp)
  void draw();
  void draw_value(ImDrawList* list, Row& row, int index, float y, bool selected);
  void render(SDL_Renderer* renderer, float scale, bool skip_unchanged);
  // Drops the signature so the next render draws (a new canvas, a rebuilt skin).
  void forget_signature() { previous_signature_.clear(); }
  ImGuiContext* context() const { return context_; }

 private:
  void close_by_itself();
  void set_notice(std::string text);
  void apply_choice(CVar& setting, int value);
  void after_value_change(CVar& setting);
  void refuse_unbuilt(const CVar& setting);
  double now() const { return time_; }
  void apply_wheel(float wheel);
  void navigate(const MenuActions& actions);
  void gui_frame();
  Page& current_page() { return pages_[static_cast<std::size_t>(page_)]; }
  std::uint32_t role_colour(int role) const;
  void draw_binding_row(ImDrawList* list, Row& row, int index, float y, bool selected);
  void draw_bar(ImDrawList* list, Row& row, float label_end, float y, std::uint32_t colour,
                bool selected);
  Page category_page(const std::string& category);
  Page binding_page(bool pad);

  std::uint64_t render_count_ = 0;
  std::vector<std::uint8_t> previous_signature_;
  std::vector<std::uint8_t> signature_;
  ImGuiContext* context_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Config* config_ = nullptr;
  Settings* settings_ = nullptr;
  Hooks hooks_;
  Skin skin_;
  std::vector<Page> pages_;
  bool open_ = false;
  int page_ = 0;
  bool in_rows_ = false;
  int row_ = 0;
  int scroll_ = 0;
  int confirm_row_ = -1;
  int pending_row_ = -1;
  int pending_value_ = 0;
  float last_mouse_x_ = -1;
  float last_mouse_y_ = -1;
  int column_ = 0;
  bool capturing_ = false;
  double capture_deadline_ = 0;
  std::string notice_;
  double notice_until_ = 0;
  double time_ = 0;  // GUI time: the sum of the seconds given to frame()
  // Per draw: the mouse of this GUI frame.
  bool mouse_moved_ = false;
  bool mouse_clicked_ = false;
  bool mouse_down_ = false;
  float mouse_x_ = 0;
  float mouse_y_ = 0;
};

}  // namespace tamrok::ui
