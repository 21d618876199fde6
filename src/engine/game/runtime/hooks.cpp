// The hooks registry: subscriber lists per hook, re-entrant dispatch with deferred removal.

#include "game/runtime/hooks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>
#include <vector>

#include "game/runtime/fiber.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game::hooks {

// Shared state behind one registry: `Registry` owns it, each `Subscription` refers to it weakly,
// and a running dispatch holds an extra reference. Unsubscribing only clears `enabled`; the entry
// is erased later by `compact`, once no dispatch is walking a list.
struct Core {
  // Held through shared pointers so that a dispatch keeps the entry it is calling alive while
  // the callback unsubscribes it.
  template <typename Callback>
  struct Entry {
    // Unique across all lists of this core, so an id alone identifies a subscriber.
    int id;
    Callback callback;
    // Goes from true to false once and is never set again.
    bool enabled;
  };

  template <typename Callback>
  using List = std::vector<std::shared_ptr<Entry<Callback>>>;

  std::array<List<EventCallback>, kEventCount> events;
  std::array<List<FilterCallback>, kValueCount> values;
  std::array<List<VetoCallback>, kVetoCount> vetoes;
  // Starts at 1 because id 0 marks an empty `Subscription`.
  int next_id = 1;
  // Counts nested dispatches of all hooks together, so firing another hook from a callback also
  // holds back removal.
  int depth = 0;       // dispatches running
  bool dirty = false;  // some entry was disabled and is still listed

  template <typename Visit>
  void each_list(Visit&& visit) {
    for (auto& list : events) visit(list);
    for (auto& list : values) visit(list);
    for (auto& list : vetoes) visit(list);
  }

  // Call only while `depth` is 0: erasing shifts later entries down, and a dispatch walking by
  // index would skip one.
  void compact() {
    each_list(
        [](auto& list) { std::erase_if(list, [](const auto& entry) { return !entry->enabled; }); });
    dirty = false;
  }

  template <typename Callback>
  Subscription add(const std::shared_ptr<Core>& self, List<Callback>& list, Callback callback) {
    const int id = next_id++;
    list.push_back(
        std::make_shared<Entry<Callback>>(Entry<Callback>{id, std::move(callback), true}));
    return Subscription(self, id);
  }
};

namespace {

// The enum number is the array index, so `kEventCount` must stay one above the highest event (42
// and 43 now).
int event_index(Event event) {
  const int index = static_cast<int>(event);
  assert(index >= 0 && index < kEventCount && "event number outside hooks::Event");
  return index;
}

int value_index(Value value) {
  const int index = static_cast<int>(value);
  assert(index >= 0 && index < kValueCount && "value filter number outside hooks::Value");
  return index;
}

int veto_index(VB veto) {
  const int index = static_cast<int>(veto);
  assert(index >= 0 && index < kVetoCount && "veto number outside hooks::VB");
  return index;
}

// Calls the enabled entries present when the dispatch began, re-reading the list each time (a
// callback may subscribe and make it grow and move). Removal waits for the outermost dispatch,
// also when a callback throws.
template <typename Callback, typename Call>
void dispatch(const std::shared_ptr<Core>& held, Core::List<Callback>& list, Call&& call) {
  Core& core = *held;
  struct Depth {
    Core& core;
    explicit Depth(Core& c) : core(c) { ++core.depth; }
    ~Depth() {
      // A nested dispatch takes `depth` from 2 to 1 and leaves the lists alone; the outermost
      // takes it from 1 to 0 and compacts.
      if (--core.depth == 0 && core.dirty) core.compact();
    }
  } depth(core);
  // Fixed before the first call: with 3 entries, one subscribed by a callback lands at index 3 and
  // waits for the next firing.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count && i < list.size(); ++i) {
    const std::shared_ptr<Core::Entry<Callback>> entry = list[i];
    // Tested just before each call, so an entry disabled by an earlier callback of this same
    // dispatch is skipped.
    if (entry->enabled) call(entry->callback);
  }
}

// A subscriber started a new generation while a fiber-run routine was firing this hook: the
// routine belongs to the game that was just dropped.
void unwind_if_cancelled() {
  const Fiber* fiber = Fiber::current();
  if (fiber != nullptr && fiber->cancel_requested()) throw FiberCancelled{};
}

}  // namespace

// --- Subscription ---

Subscription::Subscription(Subscription&& other) noexcept
    : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {
  other.core_.reset();
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Gives up the subscription held so far; overwriting it would leave that entry enabled with no
    // handle to remove it.
    reset();
    core_ = std::move(other.core_);
    other.core_.reset();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Subscription::reset() {
  // The lock fails once the registry's core is gone; then only the handle's own fields are
  // cleared.
  if (const std::shared_ptr<Core> core = core_.lock(); core != nullptr && id_ != 0) {
    const int id = id_;
    // The handle does not record its hook, so every list is searched for the id.
    core->each_list([&](auto& list) {
      for (const auto& entry : list) {
        if (entry->id == id && entry->enabled) {
          entry->enabled = false;
          core->dirty = true;
        }
      }
    });
    // Inside a dispatch the entry stays listed, and the outermost `Depth` destructor erases it.
    if (core->depth == 0 && core->dirty) core->compact();
  }
  core_.reset();
  id_ = 0;
}

// Can turn false while `id()` is still nonzero, for instance after `Registry::clear`.
bool Subscription::active() const {
  const std::shared_ptr<Core> core = core_.lock();
  if (core == nullptr || id_ == 0) return false;
  bool found = false;
  core->each_list([&](auto& list) {
    for (const auto& entry : list) found = found || (entry->id == id_ && entry->enabled);
  });
  return found;
}

// --- Registry ---

Registry::Registry() : core_(std::make_shared<Core>()) {}

// Drops only the registry's own reference: a dispatch in progress keeps the core until it returns,
// and later handle resets find nothing to lock.
Registry::~Registry() = default;

// The caller must keep the returned handle, since its destructor disables the entry again.
Subscription Registry::subscribe(Event event, EventCallback callback) {
  return core_->add(core_, core_->events[event_index(event)], std::move(callback));
}

Subscription Registry::subscribe(Value value, FilterCallback callback) {
  return core_->add(core_, core_->values[value_index(value)], std::move(callback));
}

Subscription Registry::subscribe(VB veto, VetoCallback callback) {
  return core_->add(core_, core_->vetoes[veto_index(veto)], std::move(callback));
}

void Registry::emit(Event event, Machine& m, const Args& args) {
  auto& list = core_->events[event_index(event)];
  if (list.empty()) return;
  const std::shared_ptr<Core> held = core_;  // a callback may destroy the session
  dispatch(held, list, [&](const EventCallback& callback) { callback(m, args); });
}

int Registry::filter(Value value, Machine& m, int input, const Args& args) {
  auto& list = core_->values[value_index(value)];
  if (list.empty()) return input;
  const std::shared_ptr<Core> held = core_;
  // `input` is captured by reference, so results chain: from 10, a callback adding 2 passes 12 on,
  // and one halving it then makes the result 6.
  dispatch(held, list, [&](const FilterCallback& callback) { input = callback(m, input, args); });
  return input;
}

bool Registry::should(VB veto, Machine& m, bool input, const Args& args) {
  auto& list = core_->vetoes[veto_index(veto)];
  if (list.empty()) return input;
  const std::shared_ptr<Core> held = core_;
  // The last enabled subscriber has the final word: it sees the earlier answer and may turn it
  // back.
  dispatch(held, list, [&](const VetoCallback& callback) { input = callback(m, input, args); });
  return input;
}

void Registry::clear() {
  core_->each_list([&](auto& list) {
    for (const auto& entry : list) entry->enabled = false;
  });
  // Needed when a dispatch is running: its outermost `Depth` destructor compacts only if this is
  // set.
  core_->dirty = true;
  if (core_->depth == 0) core_->compact();
}

// Tests `enabled` because disabled entries can still be listed during a dispatch.
int Registry::size() const {
  int enabled = 0;
  core_->each_list([&](auto& list) {
    for (const auto& entry : list) enabled += entry->enabled ? 1 : 0;
  });
  return enabled;
}

// --- Firing through the machine's session ---

void emit(Event event, Machine& m, const Args& args) {
  Session* session = Session::find(*m.wsc);
  if (session == nullptr) return;
  session->registry.emit(event, m, args);
  // `session` must not be used after the emit, since a callback may have destroyed it; this check
  // looks only at the current fiber.
  unwind_if_cancelled();
}

int filter(Value value, Machine& m, int input, const Args& args) {
  Session* session = Session::find(*m.wsc);
  if (session == nullptr) return input;
  const int output = session->registry.filter(value, m, input, args);
  // When this throws, the filtered value is discarded along with the routine that asked for it.
  unwind_if_cancelled();
  return output;
}

bool should(VB veto, Machine& m, bool input, const Args& args) {
  Session* session = Session::find(*m.wsc);
  if (session == nullptr) return input;
  const bool output = session->registry.should(veto, m, input, args);
  unwind_if_cancelled();
  return output;
}

// Leaves out `unwind_if_cancelled`; a fiber cancelled by a subscriber here unwinds at its next
// yield or ordinary hook instead.
void emit_closing(Event event, Machine& m, const Args& args) noexcept {
  if (Session* session = Session::find(*m.wsc); session != nullptr) {
    session->registry.emit(event, m, args);
  }
}

EventScope EventScope::open(Machine& m, Event event, const Args& begin, const Args& end) {
  // Comes before the scope exists, so if this throws, no closing event is sent. The scope keeps a
  // pointer to `m`, which must outlive it.
  emit(event, m, begin);
  return EventScope{&m, event, end};
}

}  // namespace tamrok::game::hooks
