// The service screen's stack of announced screens, its backdrops and its key filter.

#include "game/ui/service_screen/service_ui.h"

#include <algorithm>

#include "game/runtime/session.h"

namespace tamrok::game {

void ServiceUi::install(emu::Wsc& wsc) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  states.clear();
  Session& session = Session::of(wsc);
  generation = session.generation;
  session.player_names.in_use = 1;
  emu::Wsc* machine = &wsc;
  subscriptions.push_back(session.registry.subscribe(
      hooks::Event::service_menu,
      [this, machine](Machine&, const hooks::Args& args) { on_event(*machine, args); }));
  subscriptions.push_back(session.registry.subscribe(
      hooks::Value::service_confirm_keys,
      [this](Machine&, int v, const hooks::Args&) { return keys(v); }));
}

void ServiceUi::frame(emu::Wsc& wsc) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (generation == now) return;
  generation = now;
  states.clear();
  line.reset();
}

void ServiceUi::capture(emu::Wsc& wsc) {
  // The second picture is brought up to date first so the Game Boy backdrops show this moment
  // too, not the last time it was read.
  wsc.refresh_second();
  std::size_t i = 0;
  for (const emu::ColorMode mode : {emu::kColorPlain, emu::kColorCorrected}) {
    for (const bool gb : {false, true}) backdrops[i++] = wsc.framebuffer_rgb(mode, gb, false, false);
  }
}

void ServiceUi::on_event(emu::Wsc& wsc, const hooks::Args& args) {
  frame(wsc);
  const auto clamped = [](int kind) { return std::clamp(kind, 0, static_cast<int>(kReplace)); };
  if (args.b == -1) {
    if (!states.empty()) states.pop_back();
    return;
  }
  if (args.b == 1) {
    if (states.empty()) {
      capture(wsc);
      scroll_top = 0;
      line.reset();
    }
    if (args.a == kMessage) {
      states.push_back({states.empty() ? 0 : states.back().kind, args.c});
    } else {
      states.push_back({clamped(args.a), -1});
    }
    return;
  }
  if (states.empty()) return;
  if (args.a == kMessage) {
    states.back().message = args.c;
  } else {
    states.back() = {clamped(args.a), -1};
  }
}

int ServiceUi::keys(int v) const {
  if (!up()) return v;
  // Right also reports down and left also up: the screen lays the game's vertical choices side
  // by side.
  return (v & 0xFFFF) | ((v << 1) & 0x40) | ((v >> 3) & 0x10);
}

unsigned ServiceUi::sell_price(std::uint32_t price, unsigned uses, unsigned full) {
  if (full == 0) return 0;
  if (full == 254) return price / 2;
  // The game's product keeps 28 bits before the division.
  const std::uint64_t product = (static_cast<std::uint64_t>(price) * uses) & 0x0FFFFFFFu;
  return static_cast<unsigned>(product / full) / 2;
}

std::u32string ServiceUi::number(unsigned value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

}  // namespace tamrok::game
