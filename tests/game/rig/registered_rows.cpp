#include "game/rig/registered_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/registry.h"

namespace tamrok::test {

namespace {

// The game's registry by ROM address, built once: every comparison of every state looks up each
// row it installs, and a scan of the whole registry for each was a few per cent of a routine
// test program. An address registered twice finds its first row, as a scan would.
const game::Routine* find_game_row(std::uint32_t address) {
  static const std::vector<const game::Routine*> by_address = [] {
    std::vector<const game::Routine*> rows;
    for (const game::Routine& row : game::all_routines()) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const game::Routine* a, const game::Routine* b) {
      return a->address < b->address;
    });
    return rows;
  }();
  const auto found = std::lower_bound(
      by_address.begin(), by_address.end(), address,
      [](const game::Routine* row, std::uint32_t wanted) { return row->address < wanted; });
  return found != by_address.end() && (*found)->address == address ? *found : nullptr;
}

const game::Routine* find_row(std::uint32_t address, std::span<const game::Routine> registry) {
  if (registry.empty()) return find_game_row(address);
  for (const game::Routine& row : registry) {
    if (row.address == address) return &row;
  }
  return nullptr;
}

std::string hex(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", address);
  return text;
}

bool same_row(const game::Routine& a, const game::Routine& b) {
  return a.address == b.address && a.native == b.native && a.near_return == b.near_return &&
         a.on_fiber == b.on_fiber && a.interrupt == b.interrupt && a.no_return == b.no_return &&
         a.name != nullptr && b.name != nullptr && std::strcmp(a.name, b.name) == 0;
}

std::string row_problem(const game::Routine& row, std::span<const game::Routine> registry,
                        const char* role) {
  const game::Routine* registered = find_row(row.address, registry);
  if (registered == nullptr) {
    return std::string(role) + " at ROM " + hex(row.address) + " is not in the registry";
  }
  if (!same_row(row, *registered)) {
    return std::string(role) + " at ROM " + hex(row.address) + " (" +
           (row.name != nullptr ? row.name : "?") + ") is not the registered row (" +
           registered->name + ")";
  }
  return {};
}

}  // namespace

game::Routine registered_row(std::uint32_t address, std::span<const game::Routine> registry) {
  if (const game::Routine* row = find_row(address, registry)) return *row;
  ADD_FAILURE() << "no routine registered at ROM " << hex(address);
  return game::Routine{"unregistered", address, 0, nullptr, 0, 0, 0, 0, 0};
}

Entry entry_of(const game::Routine& row) {
  if (row.interrupt != 0) return Entry::interrupt;
  return row.near_return != 0 ? Entry::near_call : Entry::far_call;
}

DiffCase registered_case(std::uint32_t address) {
  const game::Routine row = registered_row(address);
  DiffCase c;
  c.name = row.name;
  c.address = address;
  c.entry = entry_of(row);
  c.natives = {row};
  return c;
}

std::string unregistered_rows(const DiffCase& c) {
  // The harness's own tests (a registry of their own) may run ROM code that calls a native.
  if (!c.natives.empty() && c.registry.empty()) {
    const game::Routine& first = c.natives.front();
    if (first.address != c.address) {
      return "the case's first row is ROM " + hex(first.address) + ", not the routine's own";
    }
    if (first.no_return == 0 && entry_of(first) != c.entry) {
      return "entered by another kind of call than its registered row returns with";
    }
  }
  for (const game::Routine& row : c.natives) {
    if (std::string p = row_problem(row, c.registry, "the row"); !p.empty()) return p;
  }
  for (const game::Routine& row : c.callees) {
    if (std::string p = row_problem(row, c.registry, "the callee row"); !p.empty()) return p;
    // Installed on both sides, the routine's own row would run its native on the ROM side too:
    // the native compared with itself, which no fault can fail.
    if (row.address == c.address) {
      return "the case lists the routine's own row among its callees, so the ROM side would run "
             "its native too";
    }
  }
  return {};
}

}  // namespace tamrok::test
