#include "game/runtime/decline.h"

#include "game/runtime/session.h"

namespace tamrok::game {

void decline_native(Machine& m) {
  // Installed natives always have a session (install creates it); without one nothing was
  // installed that could report the decline.
  Session* const session = Session::find(*m.wsc);
  if (session != nullptr) session->native_declined = true;
}

}  // namespace tamrok::game
