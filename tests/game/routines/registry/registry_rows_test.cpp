// The registry against the list of translated routines: a row deleted, moved, renamed or
// registered with another return fails here, whatever the routine's own tests do.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "game/routines/registry.h"
#include "game/runtime/routine.h"

namespace tamrok::test {
namespace {

// kind_name indexes its table by these values, so the order here and there must stay the same.
enum class Return { near, far, interrupt, none };

struct Translated {
  std::uint32_t address;
  const char* name;
  Return kind;
};

// The list is pasted between the braces as initialisers, so each row has to fit the fields of
// Translated in their declared order.
constexpr Translated kTranslated[] = {
#include "translated_routines.inc"
};

// The flags are tested in order of precedence: no_return hides the other two, and interrupt hides
// near_return. A row with none of them set counts as far.
Return return_of(const game::Routine& row) {
  if (row.no_return != 0) return Return::none;
  if (row.interrupt != 0) return Return::interrupt;
  return row.near_return != 0 ? Return::near : Return::far;
}

const char* kind_name(Return kind) {
  static constexpr const char* kNames[] = {"near", "far", "interrupt", "none"};
  return kNames[static_cast<int>(kind)];
}

std::string hex(std::uint32_t address) {
  // The widest result is "0x", eight digits and the closing zero, 11 characters, so 16 is enough.
  // Shorter addresses are padded to six digits, as in 0x00012A.
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", address);
  return text;
}

// Every way `registry` differs from the list, one line each.
std::vector<std::string> differences(std::span<const game::Routine> registry) {
  std::vector<std::string> found;
  // The map points into the registry's own rows, so the rows must stay in place while it is in
  // use.
  std::map<std::uint32_t, const game::Routine*> by_address;
  for (const game::Routine& row : registry) {
    // emplace keeps the first row at an address, so a second one is reported here and the name and
    // return checks below look at the first.
    if (!by_address.emplace(row.address, &row).second) {
      found.push_back(hex(row.address) + " registered twice");
    }
    if (row.native == nullptr) found.push_back(hex(row.address) + " has no native");
  }
  std::map<std::uint32_t, const Translated*> listed;
  for (const Translated& t : kTranslated) {
    listed.emplace(t.address, &t);
    const auto at = by_address.find(t.address);
    if (at == by_address.end()) {
      found.push_back(hex(t.address) + " " + t.name + " is not registered");
      // Without a row there is no name or return to compare, and the end iterator must not be
      // dereferenced.
      continue;
    }
    const game::Routine& row = *at->second;
    if (std::strcmp(row.name, t.name) != 0) {
      found.push_back(hex(t.address) + " is registered as " + row.name + ", not " + t.name);
    }
    if (return_of(row) != t.kind) {
      found.push_back(hex(t.address) + " " + t.name + " is registered with a " +
                      kind_name(return_of(row)) + " return, not " + kind_name(t.kind));
    }
  }
  // The opposite direction: rows the list does not know. A row moved to an unlisted address
  // therefore gives two lines, one for the old address and one for the new.
  for (const game::Routine& row : registry) {
    if (listed.find(row.address) == listed.end()) {
      found.push_back(hex(row.address) + " " + row.name +
                      " is registered but not in the list of translated routines");
    }
  }
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(TranslatedRoutines, HoldsEveryTranslatedRoutineOnceWithItsReturn) {
  const std::span<const game::Routine> registry = game::all_routines();
  // This also catches an address entered twice in the list, which differences() passes over
  // because both entries find the same row.
  EXPECT_EQ(registry.size(), std::size(kTranslated));
  const std::vector<std::string> found = differences(registry);
  EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(TranslatedRoutines, ALostMovedOrMiskindedRowIsNamed) {
  const std::span<const game::Routine> registry = game::all_routines();
  // An assertion rather than an expectation, because the rows at 0 and 1 are read right after it.
  ASSERT_GT(registry.size(), 3u);
  // Each fault damages a copy of the registry, and `says` is a piece of the report that must then
  // appear.
  struct Fault {
    const char* what;
    void (*spoil)(std::vector<game::Routine>&);
    std::string says;
  };
  const game::Routine& first = registry[0];
  const game::Routine& second = registry[1];
  // The two return faults need a first row with neither no_return nor interrupt set: return_of
  // looks at those before near_return, so otherwise flipping near_return would change nothing.
  const Fault faults[] = {
      {"deleted", [](std::vector<game::Routine>& r) { r.erase(r.begin()); },
       hex(first.address) + " " + first.name + " is not registered"},
      {"other return",
       [](std::vector<game::Routine>& r) { r[0].near_return = r[0].near_return != 0 ? 0 : 1; },
       hex(first.address) + " " + first.name + " is registered with a "},
      {"interrupt return", [](std::vector<game::Routine>& r) { r[0].interrupt = 1; },
       "is registered with a interrupt return"},
      {"moved", [](std::vector<game::Routine>& r) { r[1].address += 1; },
       hex(second.address) + " " + second.name + " is not registered"},
      {"twice", [](std::vector<game::Routine>& r) { r.push_back(r[0]); }, "registered twice"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    std::vector<game::Routine> spoiled(registry.begin(), registry.end());
    f.spoil(spoiled);
    const std::string found = joined(differences(spoiled));
    // A substring search, since one fault may add further lines, as the moved row does.
    EXPECT_NE(found.find(f.says), std::string::npos) << found;
  }
}

}  // namespace
}  // namespace tamrok::test
